// SecurityWindow.
#include "frontend/SecurityWindow.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/PageSettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/InputField.h"
#include "platform/math/Color.h"
#include "platform/ui/Text.h"

namespace spacetd {

// Fills the privacy window when it wakes and answers its page buttons with a coloured line of
// text. Both the privacy page and the opt-out page must pass the same host check before the system
// is asked to open them. The opt-out address arrives through a callback, and each way it can fail
// ends in OnFailure, which logs the reason and shows the player a localized line.
bool SecurityWindow::IsTrusted(const std::string& url, const std::vector<std::string>& hosts) {
  const std::string host = PageSettings::HostOf(url);
  // An address that yields no host is refused first, so an empty entry in the list can never match
  // it.
  return !host.empty() && std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

void SecurityWindow::Awake() {
  const PageSettings& pages = PageSettings::Current();
  if (privacyPolicyUrl.empty()) privacyPolicyUrl = pages.privacyPage;
  // Runs after the page address has its default, because the host is derived from it. With no
  // address the list stays empty and every opt-out page is refused.
  if (trustedHosts.empty() && !privacyPolicyUrl.empty()) trustedHosts = {PageSettings::HostOf(privacyPolicyUrl)};
  if (engine::InputField* field = inputField.Get()) {
    field->readOnly = true;
    field->SetTextWithoutNotify(engine::Application::deviceUniqueIdentifier);
  }
}

void SecurityWindow::CopyPlayerID() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (engine::InputField* field = inputField.Get()) engine::Application::SetSystemCopyBuffer(field->text());
}

void SecurityWindow::ButPrivacyPolicy() {
  if (privacyPolicyUrl.empty()) {
    ShowLine(LocalizationNotice::Text(&LanguageProfileNotices::txtPageNotSet), true);
    return;
  }
  // The order matters: the address is opened only once its host has matched, and either failure
  // shows the same line.
  if (IsTrusted(privacyPolicyUrl, trustedHosts) && engine::Application::OpenURL(privacyPolicyUrl))
    ShowLine(LocalizationNotice::Text(&LanguageProfileNotices::txtPageOpening, privacyPolicyUrl), false);
  else
    ShowLine(LocalizationNotice::Text(&LanguageProfileNotices::txtPageNotOpened), true);
}

void SecurityWindow::ShowLine(const std::string& message, bool failure) {
  engine::Text* text = errorText.Get();
  if (!text) return;
  text->text = message;
  text->color = failure ? engine::Color(1, 0.5f, 0.45f, 1) : engine::Color(0.55f, 1.0f, 0.6f, 1);
  text->gameObject()->SetActive(true);
}

void SecurityWindow::ButOptOut() {
  if (!requestOptOutUrl) {
    OnFailure("no data-privacy service");
    return;
  }
  // The callbacks hold a Ref instead of this and look the window up again when the answer comes,
  // so an answer after the window is gone does nothing.
  engine::Ref<SecurityWindow> self = this;
  requestOptOutUrl([self](const std::string& url) { if (SecurityWindow* w = self.Get()) w->OnURLReceived(url); },
                   [self](const std::string& reason) { if (SecurityWindow* w = self.Get()) w->OnFailure(reason); });
}

void SecurityWindow::OnURLReceived(const std::string& url) {
  if (!IsTrusted(url, trustedHosts)) {
    OnFailure("the page is not one of the game's own");
    return;
  }
  if (engine::Application::OpenURL(url))
    ShowLine(LocalizationNotice::Text(&LanguageProfileNotices::txtPageOpening, url), false);
  else
    OnFailure("the page could not be opened");
}

void SecurityWindow::OnFailure(const std::string& reason) {
  std::string message = kFailureText;
  message.replace(message.find("{0}"), 3, reason);
  // The reason is for the log; the player reads what it means in their own language.
  engine::Log::Warning(message);
  ShowLine(LocalizationNotice::Text(&LanguageProfileNotices::txtOptOutFailed), true);
}

}  // namespace spacetd
