#include "bench/simdjson_walk.hpp"

#include <simdjson.h>

namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::number_type;
using simdjson::ondemand::value;

// The members or elements of container `v`, each counted; containers below
// are walked when `descend`, otherwise taken as their text.
simdjson::error_code visit_children(value v, json_type type, bool descend, walk_totals* totals);

// A value of a known type, not counted itself: the members or elements of a
// container are, and strings and numbers add to the totals the other walks
// keep (keys and strings count their unescaped bytes).
simdjson::error_code visit(value v, json_type type, walk_totals* totals) {
  switch (type) {
    case json_type::object:
    case json_type::array:
      return visit_children(v, type, true, totals);
    case json_type::string: {
      std::string_view text;
      if (auto error = v.get_string().get(text)) return error;
      totals->string_bytes += text.size();
      return simdjson::SUCCESS;
    }
    case json_type::number: {
      number_type kind;
      if (auto error = v.get_number_type().get(kind)) return error;
      if (kind == number_type::floating_point_number) {
        double real;
        if (auto error = v.get_double().get(real)) return error;
        totals->reals += real;
      } else {
        int64_t integer;
        if (auto error = v.get_int64().get(integer)) return error;
        totals->integers += integer;
      }
      return simdjson::SUCCESS;
    }
    case json_type::boolean: {
      bool flag;
      if (auto error = v.get_bool().get(flag)) return error;
      totals->integers += flag ? 1 : 0;
      return simdjson::SUCCESS;
    }
    case json_type::null:
      totals->integers -= 1;
      return v.is_null().error();
  }
  return simdjson::INCORRECT_TYPE;
}

// The text of a container, skipped over.
simdjson::simdjson_result<std::string_view> container_text(value v, json_type type) {
  if (type == json_type::object) {
    simdjson::ondemand::object object;
    if (auto error = v.get_object().get(object)) return error;
    return object.raw_json();
  }
  simdjson::ondemand::array array;
  if (auto error = v.get_array().get(array)) return error;
  return array.raw_json();
}

// One member or element: counted, then read.
simdjson::error_code visit_child(value v, bool descend, walk_totals* totals) {
  json_type type;
  if (auto error = v.type().get(type)) return error;
  ++totals->values;
  if (!descend && (type == json_type::object || type == json_type::array)) {
    std::string_view text;
    if (auto error = container_text(v, type).get(text)) return error;
    totals->string_bytes += text.size();
    return simdjson::SUCCESS;
  }
  return visit(v, type, totals);
}

simdjson::error_code visit_children(value v, json_type type, bool descend, walk_totals* totals) {
  if (type == json_type::object) {
    simdjson::ondemand::object object;
    if (auto error = v.get_object().get(object)) return error;
    for (auto field : object) {
      std::string_view key;
      if (auto error = field.unescaped_key().get(key)) return error;
      totals->string_bytes += key.size();
      if (auto error = visit_child(field.value(), descend, totals)) return error;
    }
    return simdjson::SUCCESS;
  }
  simdjson::ondemand::array array;
  if (auto error = v.get_array().get(array)) return error;
  for (auto element : array) {
    value inner;
    if (auto error = element.get(inner)) return error;
    if (auto error = visit_child(inner, descend, totals)) return error;
  }
  return simdjson::SUCCESS;
}

}  // namespace

struct simdjson_walker::state {
  simdjson::ondemand::parser parser;
  std::vector<simdjson::padded_string> texts;
};

simdjson_walker::simdjson_walker(const std::vector<std::string>& texts)
    : state_(std::make_unique<state>()) {
  for (const std::string& t : texts) state_->texts.emplace_back(t);
}

simdjson_walker::~simdjson_walker() = default;

bool simdjson_walker::available() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
      __builtin_cpu_supports("pclmul");
#else
  return true;
#endif
}

// The root is a container and, as in the other walks, no value of its own.
bool simdjson_walker::read(size_t index, bool descend, walk_totals* totals) {
  simdjson::ondemand::document document;
  if (state_->parser.iterate(state_->texts[index]).get(document)) return false;
  value root;
  json_type type;
  if (document.get_value().get(root) || root.type().get(type)) return false;
  if (type != json_type::object && type != json_type::array) return false;
  if (visit_children(root, type, descend, totals) != simdjson::SUCCESS) return false;
  // Nothing may follow the root.
  return document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

bool simdjson_walker::walk(size_t index, walk_totals* totals) { return read(index, true, totals); }

bool simdjson_walker::top_level(size_t index, walk_totals* totals) {
  return read(index, false, totals);
}

size_t simdjson_walker::size() const { return state_->texts.size(); }
