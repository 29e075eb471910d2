// Parse and write throughput of the codec and of RapidJSON on the same
// texts: device replies and a generic 1 MB document; simdjson's on-demand
// parse of the same bytes as the SIMD reference. Rows that end alike do the
// same work: "_top_level" reports the top level's members, "_every_value"
// every value. And from a profile list reply to its eight profile records:
// the console program's own decoding against RapidJSON's DOM and
// nlohmann-json.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/bench_corpus.hpp"
#include "bench/descriptor_document.hpp"
#include "bench/minijson_walk.hpp"
#include "bench/profile_list_decoders.hpp"
#include "bench/rapidjson_walk.hpp"
#include "bench/simdjson_walk.hpp"
#include "codec/minijson_writer.h"

namespace {

struct corpus {
  std::vector<std::string> texts;
  size_t bytes = 0;
  std::vector<std::unique_ptr<descriptor_document>> documents;
  std::unique_ptr<simdjson_walker> reference;  // null where the processor lacks AVX2
};

corpus make_corpus(std::vector<std::string> texts) {
  corpus made;
  made.texts = std::move(texts);
  for (const std::string& t : made.texts) {
    made.bytes += t.size();
    made.documents.push_back(std::make_unique<descriptor_document>(t));
  }
  if (simdjson_walker::available()) made.reference = std::make_unique<simdjson_walker>(made.texts);
  return made;
}

const corpus& device() {
  static const corpus c = make_corpus(device_replies());
  return c;
}

const corpus& generic() {
  static const corpus c = make_corpus(generic_document());
  return c;
}

std::vector<char>& scratch() {
  static std::vector<char> buffer(2 << 20);
  return buffer;
}

// Parses every text of the corpus with `parse`, which tells whether the
// text parsed.
template <typename Parse>
void parse_corpus(benchmark::State& state, const corpus& c, Parse parse) {
  for (auto _ : state) {
    walk_totals totals;
    for (const std::string& t : c.texts) {
      if (!parse(t, &totals)) state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}

// One pass: every byte checked, the top level's members reported with
// their keys and strings unescaped (what the receive thread does).
void parse_minijson(benchmark::State& state, const corpus& c) {
  char* space = scratch().data();
  parse_corpus(state, c, [space](const std::string& t, walk_totals* totals) {
    return minijson_one_pass(t.data(), t.size(), space, totals) == 0;
  });
}

// Every value of every level, each container's text parsed again one level
// down, as the consumers reach nested values.
void parse_minijson_every_value(benchmark::State& state, const corpus& c) {
  char* space = scratch().data();
  parse_corpus(state, c, [space](const std::string& t, walk_totals* totals) {
    return minijson_walk(t.data(), t.size(), space, totals) == 0;
  });
}

void parse_minijson_pieces(benchmark::State& state, const corpus& c) {
  char* space = scratch().data();
  parse_corpus(state, c, [space](const std::string& t, walk_totals* totals) {
    return minijson_one_pass_in_pieces(t.data(), t.size(), 64, space, totals) == 0;
  });
}

void parse_rapidjson_every_value(benchmark::State& state, const corpus& c) {
  parse_corpus(state, c, [](const std::string& t, walk_totals* totals) {
    return rapidjson_walk(t.c_str(), totals);
  });
}

void parse_rapidjson_top_level(benchmark::State& state, const corpus& c) {
  parse_corpus(state, c, [](const std::string& t, walk_totals* totals) {
    return rapidjson_top_level(t.c_str(), totals);
  });
}

// simdjson's walk of every text, every value (`descend`) or the top level.
void parse_simdjson(benchmark::State& state, const corpus& c, bool descend) {
  if (!c.reference) {
    state.SkipWithError("simdjson's reference walk needs AVX2");
    return;
  }
  for (auto _ : state) {
    walk_totals totals;
    for (size_t i = 0; i < c.reference->size(); ++i) {
      const bool accepted =
          descend ? c.reference->walk(i, &totals) : c.reference->top_level(i, &totals);
      if (!accepted) state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(totals);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}

void parse_simdjson_every_value(benchmark::State& state, const corpus& c) {
  parse_simdjson(state, c, true);
}

void parse_simdjson_top_level(benchmark::State& state, const corpus& c) {
  parse_simdjson(state, c, false);
}

// The device's reply to a profile list, decoded into its eight records.
const std::string& profile_list() {
  static const std::string reply = profile_list_reply();
  return reply;
}

using profile_decoder = bool (*)(const std::string&, profile_records*);

void decode_profile_list(benchmark::State& state, profile_decoder decode) {
  profile_records records;
  for (auto _ : state) {
    if (!decode(profile_list(), &records)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * profile_list().size()));
}

// The codec's output: text collected in a 4 KB buffer and appended to one
// preallocated output, as a request buffer would be filled.
struct output_area {
  std::vector<char> bytes = std::vector<char>(4 << 20);
  size_t used = 0;
  static int append(void*, const void* data, size_t length);
};
output_area* current_output = nullptr;

int output_area::append(void*, const void* data, size_t length) {
  if (data == nullptr) return 0;
  std::memcpy(current_output->bytes.data() + current_output->used, data, length);
  current_output->used += length;
  return 0;
}

int append_unbuffered(void* context, const void* data, size_t length) {
  if (data == nullptr) return 0;
  output_area* out = static_cast<output_area*>(context);
  std::memcpy(out->bytes.data() + out->used, data, length);
  out->used += length;
  return 0;
}

void write_minijson(benchmark::State& state, const corpus& c) {
  output_area out;
  current_output = &out;
  char buffer[4096];
  size_t written = 0;
  for (auto _ : state) {
    out.used = 0;
    for (const auto& d : c.documents) {
      if (minijson_write_buffered(buffer, sizeof buffer, output_area::append, 0, &d->root()) != 0)
        state.SkipWithError("write failed");
    }
    written = out.used;
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["output_bytes"] = static_cast<double>(written);
}

void write_minijson_unbuffered(benchmark::State& state, const corpus& c) {
  output_area out;
  size_t written = 0;
  for (auto _ : state) {
    out.used = 0;
    for (const auto& d : c.documents) {
      if (minijson_write(&out, append_unbuffered, 0, &d->root()) != 0)
        state.SkipWithError("write failed");
    }
    written = out.used;
    benchmark::DoNotOptimize(out.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["output_bytes"] = static_cast<double>(written);
}

void write_rapidjson(benchmark::State& state, const corpus& c) {
  rapidjson::StringBuffer buffer;
  size_t written = 0;
  for (auto _ : state) {
    written = 0;
    for (const auto& d : c.documents) {
      buffer.Clear();
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      d->document().Accept(writer);
      written += buffer.GetSize();
      benchmark::DoNotOptimize(buffer.GetString());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["output_bytes"] = static_cast<double>(written);
}

bool same_totals(const walk_totals& a, const walk_totals& b) {
  return a.values == b.values && a.string_bytes == b.string_bytes && a.integers == b.integers;
}

// The parsers of one kind of row must see the same values before their speed
// means anything.
bool same_values(const corpus& c) {
  walk_totals ours, theirs, reference;
  walk_totals ours_top, theirs_top, reference_top;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    const std::string& t = c.texts[i];
    if (minijson_walk(t.data(), t.size(), scratch().data(), &ours) != 0) return false;
    if (minijson_one_pass(t.data(), t.size(), scratch().data(), &ours_top) != 0) return false;
    if (!rapidjson_walk(t.c_str(), &theirs)) return false;
    if (!rapidjson_top_level(t.c_str(), &theirs_top)) return false;
    if (c.reference && !c.reference->walk(i, &reference)) return false;
    if (c.reference && !c.reference->top_level(i, &reference_top)) return false;
  }
  const bool agree = same_totals(ours, theirs) && same_totals(ours_top, theirs_top);
  if (!c.reference) return agree;
  return agree && same_totals(theirs, reference) && same_totals(theirs_top, reference_top);
}

// The three decodings of the profile list give the same eight records.
bool same_records() {
  profile_records ours, dom, nlohmann;
  if (!decode_with_events(profile_list(), &ours) ||
      !decode_with_rapidjson_dom(profile_list(), &dom) ||
      !decode_with_nlohmann_json(profile_list(), &nlohmann) || ours.size() != 8)
    return false;
  const auto same = [](const profile_records& a, const profile_records& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const vistrel::profile& x, const vistrel::profile& y) {
                        return x.id == y.id && x.edid == y.edid && x.edid_size == y.edid_size;
                      });
  };
  return same(ours, dom) && same(ours, nlohmann);
}

// The rows run on each corpus, in this order.
struct corpus_row {
  const char* operation;
  const char* who;
  void (*run)(benchmark::State&, const corpus&);
};
const corpus_row corpus_rows[] = {
    {"parse", "minijson_top_level", parse_minijson},
    {"parse", "minijson_64_byte_pieces_top_level", parse_minijson_pieces},
    {"parse", "rapidjson_top_level", parse_rapidjson_top_level},
    {"parse", "simdjson_top_level", parse_simdjson_top_level},
    {"parse", "minijson_every_value", parse_minijson_every_value},
    {"parse", "rapidjson_every_value", parse_rapidjson_every_value},
    {"parse", "simdjson_every_value", parse_simdjson_every_value},
    {"write", "minijson", write_minijson},
    {"write", "minijson_unbuffered", write_minijson_unbuffered},
    {"write", "rapidjson", write_rapidjson},
};

// Registers every row of corpus_rows on `c`, named after `corpus_name`. The
// resumable parse in pieces runs on the device's replies only.
void register_corpus(const char* corpus_name, const corpus& c) {
  for (const corpus_row& row : corpus_rows) {
    if (row.run == parse_minijson_pieces && &c != &device()) continue;
    const std::string name = std::string(row.operation) + "/" + corpus_name + "/" + row.who;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&row, &c](benchmark::State& state) { row.run(state, c); });
  }
}

}  // namespace

BENCHMARK_CAPTURE(decode_profile_list, events, decode_with_events)
    ->Name("decode/profile_list/minijson_events");
BENCHMARK_CAPTURE(decode_profile_list, rapidjson_dom, decode_with_rapidjson_dom)
    ->Name("decode/profile_list/rapidjson_dom");
BENCHMARK_CAPTURE(decode_profile_list, nlohmann_json, decode_with_nlohmann_json)
    ->Name("decode/profile_list/nlohmann_json");

int main(int argc, char** argv) {
  if (!same_values(device()) || !same_values(generic())) {
    std::cerr << "codec_bench: the parsers disagree on the corpus\n";
    return 1;
  }
  if (!same_records()) {
    std::cerr << "codec_bench: the profile list decoders disagree\n";
    return 1;
  }
  register_corpus("device", device());
  register_corpus("generic", generic());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
