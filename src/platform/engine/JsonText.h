#pragma once
// Where in a JSON text something is, for messages a person can act on: a file's line and column.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// "line L, column C" (both from 1) of a byte offset into text.
std::string LineAndColumn(std::string_view text, std::size_t offset);

// Why text is no JSON, as "line L, column C: reason"; empty when it parses.
std::string JsonParseFailure(std::string_view text);

// The place of the n-th (from 0) member "key": "value" in text, as LineAndColumn gives it; empty
// when there are fewer.
std::string JsonMemberPlace(std::string_view text, std::string_view key, std::string_view value, int n);

}  // namespace engine
