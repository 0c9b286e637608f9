// VersionUpdater.
#include "frontend/VersionUpdater.h"

#include <cctype>
#include <vector>

#include "core/SoundManager.h"
#include "frontend/AppRater.h"
#include "frontend/LocalizationMenuText.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/MenuController.h"
#include "frontend/PageSettings.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace spacetd {

namespace {
using engine::PlayerPrefs;

// Decides whether a reported version is newer than the installed one and, if so, raises the
// notice. OnGetVersion compares the two part by part, records the newer one, then pops the notice
// up or waits for the rate prompt to close. Popup is the shared way in, also for InitWindow, and
// first drops a listener still waiting. The wish not to be told is stored as the mere presence of
// a key, so its value is not read.
std::vector<std::string> Parts(const std::string& version) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = version.find('.', start);
    // An empty string or a trailing dot gives an empty part, which compares equal to "0".
    parts.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

// One part: its leading digits as a number (without leading zeros), then the rest as text.
int ComparePart(const std::string& a, const std::string& b) {
  auto digits = [](const std::string& part) {
    size_t end = 0;
    while (end < part.size() && std::isdigit(static_cast<unsigned char>(part[end]))) ++end;
    // For "007b", end is 3 and first is 2, giving "7" and "b"; "0" gives two empty strings. The
    // number stays text, so a long run of digits cannot overflow.
    size_t first = part.find_first_not_of('0');
    std::string number = first == std::string::npos || first >= end ? std::string() : part.substr(first, end - first);
    return std::make_pair(number, part.substr(end));
  };
  auto [numberA, restA] = digits(a);
  auto [numberB, restB] = digits(b);
  // Without leading zeros the longer number is the larger, so "10" beats "9"; at equal length,
  // text order is number order.
  if (numberA.size() != numberB.size()) return numberA.size() < numberB.size() ? -1 : 1;
  if (int c = numberA.compare(numberB)) return c < 0 ? -1 : 1;
  // An empty rest sorts first: "2" is older than "2b".
  if (int c = restA.compare(restB)) return c < 0 ? -1 : 1;
  return 0;
}
}  // namespace

int VersionUpdater::CompareVersions(const std::string& a, const std::string& b) {
  std::vector<std::string> partsA = Parts(a), partsB = Parts(b);
  // Missing parts count as 0: "1.2" is "1.2.0".
  while (partsA.size() < partsB.size()) partsA.push_back("0");
  while (partsB.size() < partsA.size()) partsB.push_back("0");
  // The first differing part decides: "1.10" against "1.9.5" ends at 10 over 9, and the 5 is not
  // reached.
  for (size_t i = 0; i < partsA.size(); ++i)
    if (int c = ComparePart(partsA[i], partsB[i])) return c;
  return 0;
}

void VersionUpdater::Reset() {
  NewVersion.clear();
  popupDone = false;
}

void VersionUpdater::Awake() {
  if (engine::GameObject* window = popupWindow.Get()) window->SetActive(false);
  if (engine::GameObject* marker = newVersion.Get()) marker->SetActive(false);
}

void VersionUpdater::OnDisable() {
  // Disabling while the rate prompt is open cancels the waiting notice, and popupDone keeps later
  // answers from raising it again.
  if (!addedListener) return;
  AppRater::OnClose.Unsubscribe(closeSubscription_);
  addedListener = false;
}

void VersionUpdater::OnGetVersion(const std::string& lastVersion) {
  if (popupDone || lastVersion.empty()) return;
  // Returning here leaves popupDone false, so a later answer with a newer version can still raise
  // the notice.
  if (CompareVersions(engine::Application::version, lastVersion) >= 0) return;
  NewVersion = lastVersion;
  LocalizationMenuText::newestVersion = lastVersion;
  // Set even when the player declined the notice; the marker below appears either way.
  popupDone = true;
  const bool wanted = !PlayerPrefs::HasKey(kNoPopupKey);
  if (AppRater::IsOpened && wanted) {
    closeSubscription_ = AppRater::OnClose.Subscribe([this] { Popup(); }, this);
    // Tells Popup and OnDisable that closeSubscription_ holds a listener they must remove.
    addedListener = true;
  } else if (wanted) {
    Popup();
  }
  if (engine::GameObject* marker = newVersion.Get()) marker->SetActive(true);
}

void VersionUpdater::InitWindow() {
  if (engine::Toggle* toggle = toggleNoPopup.Get()) toggle->SetIsOnWithoutNotify(PlayerPrefs::HasKey(kNoPopupKey));
  Popup();
}

void VersionUpdater::Popup() {
  // Otherwise closing the rate prompt later would open the notice a second time.
  if (addedListener) {
    AppRater::OnClose.Unsubscribe(closeSubscription_);
    addedListener = false;
  }
  // Comes before the notice is activated, so that closing the windows cannot hide it again.
  if (MenuController* controller = menu.Get()) controller->CloseWindows();
  if (engine::Text* answer = answerText.Get()) answer->gameObject()->SetActive(false);
  if (engine::GameObject* window = popupWindow.Get()) window->SetActive(true);
}

void VersionUpdater::ClickClose() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (engine::GameObject* window = popupWindow.Get()) window->SetActive(false);
}

void VersionUpdater::ClickUpdate() {
  const std::string& page = PageSettings::Current().storePage;
  // Without a store page the notice stays open to show the answer line; with one it closes before
  // the page opens.
  if (page.empty()) {
    SoundManager::GetInstance()->PlayNegative();
    if (engine::Text* answer = answerText.Get()) {
      answer->text = LocalizationNotice::Text(&LanguageProfileNotices::txtPageNotSet);
      answer->gameObject()->SetActive(true);
    }
    return;
  }
  ClickClose();
  engine::Application::OpenURL(page);
}

void VersionUpdater::SaveToggle() {
  engine::Toggle* toggle = toggleNoPopup.Get();
  if (!toggle) return;
  const bool stored = PlayerPrefs::HasKey(kNoPopupKey);
  if (toggle->isOn() && !stored) PlayerPrefs::SetInt(kNoPopupKey, 1);
  // Turning the toggle off deletes the key instead of writing 0, since the readers test only
  // HasKey.
  if (!toggle->isOn() && stored) PlayerPrefs::DeleteKey(kNoPopupKey);
}

}  // namespace spacetd
