// Utf8: walking UTF-8 text by code point (text layout and text fields).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::Utf8 {

/// Decodes the code point at `offset` and advances past it. A malformed byte decodes as
/// U+FFFD and advances by one, so walking never stalls.
char32_t Next(std::string_view text, size_t& offset);
size_t CodePointCount(std::string_view text);
/// Removes the last code point (no-op on empty text).
void PopBack(std::string& text);
void Append(std::string& text, char32_t codepoint);

}  // namespace engine::Utf8
