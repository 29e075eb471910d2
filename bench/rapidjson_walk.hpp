// Reads JSON texts with RapidJSON's SAX reader, two ways: every value, and
// the top level's members only.
#pragma once

#include <cstddef>

#include "bench/minijson_walk.hpp"

// Every value. text must be NUL-terminated. Returns true when the text was
// accepted.
bool rapidjson_walk(const char* text, walk_totals* totals);

// The same parse (RapidJSON has no way to skip a value: every value below
// the top level is still parsed and converted) reporting what the codec's
// one pass reports: the top level's members, containers as their text.
bool rapidjson_top_level(const char* text, walk_totals* totals);
