// Utf8: decoding and encoding.
#include "platform/ui/Utf8.h"

namespace engine::Utf8 {

// Converts between UTF-8 bytes and code points. Next takes the sequence length from the lead
// byte's high bits, then folds in six bits per continuation byte. CodePointCount repeats it to the
// end, so a byte that decodes as U+FFFD counts as one. Next reads text[offset] unchecked, so
// offset must be below text.size().
char32_t Next(std::string_view text, size_t& offset) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(offset);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || offset + length > text.size()) {
    ++offset;
    return 0xFFFD;
  }
  // The shift strips the length marker: for three bytes 0x7F >> 3 is 0x0F, so lead 0xE2 leaves
  // 0x2.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = byte(offset + i);
    if ((next & 0xC0) != 0x80) {
      // Skips just the lead, so the byte that broke the sequence is decoded afresh by the next
      // call.
      ++offset;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  offset += length;
  return cp;
}

size_t CodePointCount(std::string_view text) {
  size_t count = 0;
  for (size_t offset = 0; offset < text.size(); ++count) Next(text, offset);
  return count;
}

void PopBack(std::string& text) {
  if (text.empty()) return;
  // Backs over continuation bytes (10xxxxxx) to the lead, so a three-byte character goes whole.
  size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.erase(end);
}

void Append(std::string& text, char32_t cp) {
  if (cp < 0x80) {
    text += static_cast<char>(cp);
  } else if (cp < 0x800) {
    text += static_cast<char>(0xC0 | (cp >> 6));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (cp >> 18));
    text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace engine::Utf8
