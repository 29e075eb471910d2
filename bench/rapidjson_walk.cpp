#include "bench/rapidjson_walk.hpp"

#include <rapidjson/reader.h>

namespace {

// Reports the values of nesting level `report_depth` and above: 1 for the top
// level's members only, a large number for every value. A container below
// the reported levels counts as one value with the length of its text, which
// the stream's position gives.
struct touching_handler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, touching_handler> {
  walk_totals* totals;
  const rapidjson::StringStream* stream;
  unsigned report_depth;
  unsigned depth = 0;  // containers open around the next value
  size_t start = 0;  // where the reported container now open began

  touching_handler(walk_totals* t, const rapidjson::StringStream* s, unsigned levels)
      : totals(t), stream(s), report_depth(levels) {}
  bool Null() { return integer(-1); }
  bool Bool(bool b) { return integer(b ? 1 : 0); }
  bool Int(int i) { return integer(i); }
  bool Uint(unsigned u) { return integer(u); }
  bool Int64(int64_t i) { return integer(i); }
  bool Uint64(uint64_t u) { return integer(static_cast<int64_t>(u)); }
  bool Double(double d) {
    if (reported()) {
      ++totals->values;
      totals->reals += d;
    }
    return true;
  }
  bool String(const char*, rapidjson::SizeType length, bool) {
    if (reported()) {
      ++totals->values;
      totals->string_bytes += length;
    }
    return true;
  }
  bool Key(const char*, rapidjson::SizeType length, bool) {
    if (reported()) totals->string_bytes += length;
    return true;
  }
  bool StartObject() { return open(); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(); }
  bool EndArray(rapidjson::SizeType) { return close(); }

 private:
  bool reported() const { return depth >= 1 && depth <= report_depth; }
  bool integer(int64_t v) {
    if (reported()) {
      ++totals->values;
      totals->integers += v;
    }
    return true;
  }
  bool open() {
    // The bracket has been taken: the container's text began one byte back.
    if (depth == report_depth) start = stream->Tell() - 1;
    ++depth;
    return true;
  }
  bool close() {
    --depth;
    if (depth == 0 || depth > report_depth) return true;
    ++totals->values;
    if (depth == report_depth) totals->string_bytes += stream->Tell() - start;
    return true;
  }
};

bool rapidjson_parse(const char* text, walk_totals* totals, unsigned report_depth) {
  rapidjson::StringStream stream(text);
  touching_handler handler(totals, &stream, report_depth);
  rapidjson::Reader reader;
  return !reader.Parse(stream, handler).IsError();
}

}  // namespace

bool rapidjson_walk(const char* text, walk_totals* totals) {
  return rapidjson_parse(text, totals, ~0u);
}

bool rapidjson_top_level(const char* text, walk_totals* totals) {
  return rapidjson_parse(text, totals, 1);
}
