// Story messages.
#include "frontend/LocalizedTransition.h"

#include "rounds/PlayerController.h"
#include "frontend/LanguageManager.h"
#include "platform/ui/RichText.h"

namespace spacetd {

// Joins the words of the current language with the sender and message stored here, so the result
// must be built again after a language change.
std::string TransitionText::GetText() const {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  // The nickname goes through RichText::Escape; the sender and message are inserted as the level
  // wrote them.
  return texts.txtFrom + ": " + nameFrom + "\n" + texts.txtTo + ": " +
         engine::RichText::Escape(PlayerController::NickName) + "\n" +
         texts.txtMessage + ":\n" + message;
}

TransitionText TransitionText::Read(const engine::JsonReader& reader) {
  return {reader.String("nameFrom", "Mr. Bertil"), reader.String("message")};
}

std::string LocalizedTransition::GetText() const {
  return LanguageManager::Pick(english, russian, deutch, italian).GetText();
}

LocalizedTransition LocalizedTransition::Read(const engine::JsonReader& reader) {
  // The braces fill the members in declaration order, so this order must match the struct's.
  return {TransitionText::Read(reader.Object("english")), TransitionText::Read(reader.Object("russian")),
          TransitionText::Read(reader.Object("deutch")), TransitionText::Read(reader.Object("italian"))};
}

}  // namespace spacetd
