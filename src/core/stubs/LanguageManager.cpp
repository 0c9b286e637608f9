// The localisation stand-in.
#include "core/stubs/LanguageManager.h"

#include "core/PlayerController.h"

namespace spacetd {

// Joins the sender, the player's current nickname and the message under the labels from GameTexts,
// which stay English whatever currentLang holds.
std::string TransitionText::GetText() const {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  return texts.txtFrom + ": " + nameFrom + "\n" + texts.txtTo + ": " + PlayerController::NickName + "\n" +
         texts.txtMessage + ":\n" + message;
}

}  // namespace spacetd
