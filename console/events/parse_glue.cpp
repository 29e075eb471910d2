/*
 * Connects the streaming parser to typed fields. report_value is the callback for every parse: it
 * turns the parser's record back into its parse_data_base and calls on_value. basic_json_data
 * looks the key up in its table, checks the type and calls the handler's store function;
 * store_nested re-enters parse_nested on the kept raw text. item_list parses each object or array
 * element into one shared target, calling start_item before each.
 */
#include "console/events/parse_glue.hpp"

#include <limits>
#include <stdexcept>

#include "codec/minijson_text.h"

namespace vistrel {

std::string value_type_name(std::uint32_t type)
{
    switch (type) {
    case value_type::object:
        return "object";
    case value_type::array:
        return "array";
    case value_type::string:
        return "string";
    case value_type::integer:
        return "integer";
    case value_type::real:
        return "float";
    case value_type::literal:
        return "bool/null";
    default:
        // The code is cast to signed first, so 0xFFFFFFFF reads "unrecognized - -1".
        return "unrecognized - " + std::to_string(static_cast<std::int32_t>(type));
    }
}

void wrong_value_type(std::uint32_t type, std::string_view key)
{
    std::string message = "Wrong value type [" + value_type_name(type) + "] for key";
    // With an empty key the message ends at "for key", with no brackets and no full stop.
    if (!key.empty()) {
        message += " [";
        message += key;
        message += "].";
    }
    throw std::runtime_error(message);
}

std::string decode_string_text(const char* raw, std::size_t length)
{
    if (raw == nullptr || length == 0) {
        return {};
    }
    // Decoding never makes a text longer.
    std::string decoded(length, '\0');
    const std::size_t written = minijson_unescape(decoded.data(), raw, length, 1);
    // The clamp means resize can only shrink the buffer, never pad it beyond the raw length.
    decoded.resize(written <= length ? written : length);
    return decoded;
}

int report_value(int kind, minijson_parse_data_t* data)
{
    // This cast is only valid because parse_nested always hands the parser the record of a
    // parse_data_base.
    return static_cast<parse_data_base*>(data)->on_value(kind);
}

int parse_nested(const char* text, std::size_t length, parse_data_base& target)
{
    int result = MINIJSON_OK;
    if (length != 0) {
        // The request is built anew on each call, so a nested parse starts from a fresh state and
        // reports at the target's own depth.
        const minijson_parser_t request{report_value, &target, static_cast<std::size_t>(target.depth),
                                        MINIJSON_PARSE_LINE, nullptr};
        std::size_t parsed = length;
        result = minijson_parse(text, &parsed, &request);
    }
    // finish runs after a failed parse and after an empty text as well.
    target.finish();
    return result;
}

void store_int32(void* target, const value_view& value)
{
    const std::int64_t number = value.value.integer;
    // 3000000000 lies above 2147483647, so the field keeps its old value rather than wrapping to a
    // negative.
    if (number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max()) {
        *static_cast<std::int32_t*>(target) = static_cast<std::int32_t>(number);
    }
}

void store_uint32(void* target, const value_view& value)
{
    const std::int64_t number = value.value.integer;
    // -1 is rejected here rather than becoming 4294967295.
    if (number >= 0 && number <= std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
        *static_cast<std::uint32_t*>(target) = static_cast<std::uint32_t>(number);
    }
}

void store_int64(void* target, const value_view& value)
{
    *static_cast<std::int64_t*>(target) = value.value.integer;
}

void store_string(void* target, const value_view& value)
{
    *static_cast<std::string*>(target) = decode_string_text(value.value.text, value.length);
}

void store_nested(void* target, const value_view& value)
{
    parse_nested(value.value.text, value.length, *static_cast<parse_data_base*>(target));
}

int basic_json_data::on_value(int kind)
{
    // Array elements have no key, so all of them share the one handler stored under "__".
    if (kind == MINIJSON_KIND_ELEMENT) {
        on_key("__");
    } else if (kind == MINIJSON_KIND_MEMBER) {
        on_key(decode_string_text(key, key_length));
    }
    return 0;
}

void basic_json_data::on_key(std::string_view name)
{
    const auto found = key_table.find(name);
    if (found == key_table.end()) {
        // An unknown key throws, which ends the parse.
        throw std::out_of_range("invalid map<K, T> key");
    }
    const key_handler& handler = found->second;
    // A string reported for an integer key throws "inconsistent types ([string] vs [integer])".
    if (type != handler.expected_type) {
        throw std::runtime_error("inconsistent types ([" + value_type_name(type) + "] vs ["
                                 + value_type_name(handler.expected_type) + "])");
    }
    handler.store(handler.target, value_view{value, length, count});
    try_accept();
}

int item_list::on_value(int)
{
    // Scalar elements return 0 and are skipped.
    if (type != value_type::object && type != value_type::array) {
        return 0;
    }
    items.start_item();
    // The nested result is returned, so a failed item also fails the outer parse.
    return parse_nested(value.text, length, items);
}

}  // namespace vistrel
