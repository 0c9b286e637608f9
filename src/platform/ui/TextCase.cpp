// TextCase.
#include "platform/ui/TextCase.h"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/ui/Utf8.h"

namespace engine::TextCase {

namespace {
// Changes case and trims UTF-8 text. Case changes decode to ICU's string type, map the whole
// string there and encode it again, while Trim walks the bytes directly by code point.
icu::UnicodeString Decode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string Encode(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}
}  // namespace

std::string ToLower(std::string_view text) {
  icu::UnicodeString value = Decode(text);
  // The root locale keeps results the same whatever the device's language; under Turkish rules "I"
  // would not become "i".
  value.toLower(icu::Locale::getRoot());
  return Encode(value);
}

std::string ToUpper(std::string_view text) {
  icu::UnicodeString value = Decode(text);
  value.toUpper(icu::Locale::getRoot());
  return Encode(value);
}

std::string Trim(std::string_view text) {
  // These starting values leave begin past end when nothing visible is found, which gives an empty
  // result.
  size_t begin = text.size();
  size_t end = 0;
  // The first code point that is not white space starts the result; the last one ends it.
  for (size_t offset = 0; offset < text.size();) {
    size_t at = offset;
    if (u_isUWhiteSpace(static_cast<UChar32>(Utf8::Next(text, offset)))) continue;
    if (begin == text.size()) begin = at;
    // Moves on after each visible code point, so inner spaces stay: " a b " ends with begin 1 and
    // end 4.
    end = offset;
  }
  return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace engine::TextCase
