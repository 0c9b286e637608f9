// Inline four-language texts.
#include "core/MemoLocalization.h"

#include "core/TextLanguage.h"

namespace spacetd {

// Each text is read from JSON as four strings, and GetText hands back a reference to the one
// TextLanguage::Pick selects, so treat that reference as living no longer than the record.
const std::string& MemoLocalization::GetText() const { return TextLanguage::Pick(english, russian, deutch, italian); }

MemoLocalization MemoLocalization::Read(const engine::JsonReader& reader) {
  // The braces fill the members by position, so this order must match their declaration order.
  return {reader.String("english"), reader.String("russian"), reader.String("deutch"), reader.String("italian")};
}

const std::string& TurretLocalization::GetText() const {
  return TextLanguage::Pick(english, russian, deutch, italian);
}

TurretLocalization TurretLocalization::Read(const engine::JsonReader& reader) {
  return {reader.String("english"), reader.String("russian"), reader.String("deutch"), reader.String("italian")};
}

}  // namespace spacetd
