// TextCase: Unicode-aware lower and upper case and trimming of UTF-8 texts (names typed by
// players, word lists in any language), through ICU's full case mappings.
#pragma once
#include <string>
#include <string_view>

namespace engine::TextCase {

/// The text in lower case by Unicode's rules ("ПРИВЕТ" gives "привет"); malformed bytes become U+FFFD.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
/// The text without Unicode white space at either end.
std::string Trim(std::string_view text);

}  // namespace engine::TextCase
