// AppRater.
#include "frontend/AppRater.h"

#include <cstdio>
#include <ctime>

#include "core/SoundManager.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/PageSettings.h"
#include "platform/engine/Application.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace spacetd {

namespace {
using engine::PlayerPrefs;

bool ParseDate(const std::string& text, std::tm& date) {
  int year = 0, month = 0, day = 0;
  char tail = 0;
  // The fourth conversion succeeds just when something follows the day, so asking for exactly 3
  // rejects trailing text as well as missing fields.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) != 3) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  date = {};
  // std::tm counts years from 1900 and months from 0.
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  date.tm_hour = 12;
  return true;
}
}  // namespace

std::string AppRater::Today() {
  if (today) return today();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

int AppRater::DaysBetween(const std::string& from, const std::string& to) {
  std::tm a{}, b{};
  if (!ParseDate(from, a) || !ParseDate(to, b)) return 0;
  // Noon in UTC on both days, so that no clock change moves a day.
  double seconds = std::difftime(timegm(&b), timegm(&a));
  // The result is negative when the second date is the earlier one.
  return static_cast<int>(seconds / 86400.0);
}

void AppRater::Reset() {
  initialized = false;
  IsOpened = false;
  today = nullptr;
}

void AppRater::Awake() {
  if (engine::GameObject* window = rateUsWindow.Get(); window && window->activeSelf()) window->SetActive(false);
  if (engine::Text* answer = answerText.Get()) answer->gameObject()->SetActive(false);
  IsOpened = false;
  // The flag is static, so a menu loaded again in the same run resets the window but does not
  // count another launch.
  if (initialized) return;
  initialized = true;
  CountLaunch();
}

void AppRater::CountLaunch() {
  if ((PlayerPrefs::HasKey(kNoRate) || PlayerPrefs::HasKey(kRated)) && !forceToPopup) return;
  int days = 0;
  // The first counted launch stores today and leaves days at 0, so a positive daysToPopup holds
  // the prompt back.
  if (PlayerPrefs::HasKey(kFirstDay))
    days = DaysBetween(PlayerPrefs::GetString(kFirstDay), Today());
  else
    PlayerPrefs::SetString(kFirstDay, Today());
  int launches = PlayerPrefs::HasKey(kLaunchCount) ? PlayerPrefs::GetInt(kLaunchCount) + 1 : 1;
  PlayerPrefs::SetInt(kLaunchCount, launches);
  int due = launchesToPopup;
  // The threshold is stored apart from the designer value because "Later" moves it. By default it
  // starts at 7, and both it and the 3 days must be reached.
  if (PlayerPrefs::HasKey(kLaunchPopup))
    due = PlayerPrefs::GetInt(kLaunchPopup);
  else
    PlayerPrefs::SetInt(kLaunchPopup, launchesToPopup);
  if ((launches >= due && days >= daysToPopup) || forceToPopup) {
    IsOpened = true;
    if (engine::GameObject* window = rateUsWindow.Get()) window->SetActive(true);
  }
}

void AppRater::ButNoThanks() {
  PlayerPrefs::SetInt(kNoRate, 1);
  CloseWindow();
}

// The day count restarts, while the launch count keeps running and its threshold moves up, from 7
// to 14. If the prompt first came at launch 20, the threshold of 14 is already met and just the
// days hold it back.
void AppRater::ButLater() {
  PlayerPrefs::SetString(kFirstDay, Today());
  PlayerPrefs::SetInt(kLaunchPopup, PlayerPrefs::GetInt(kLaunchPopup, 0) + launchesToPopup);
  CloseWindow();
}

void AppRater::ButRateNow() {
  const std::string& page = PageSettings::Current().storePage;
  if (page.empty()) {
    // Nothing to rate on: the player is told, and may still choose later or no.
    SoundManager::GetInstance()->PlayNegative();
    if (engine::Text* answer = answerText.Get()) {
      answer->text = LocalizationNotice::Text(&LanguageProfileNotices::txtPageNotSet);
      answer->gameObject()->SetActive(true);
    }
    return;
  }
  // Stored before the page opens, so the choice is kept whatever happens once the player leaves
  // the game.
  PlayerPrefs::SetInt(kRated, 1);
  engine::Application::OpenURL(page);
  CloseWindow();
}

void AppRater::CloseWindow() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (engine::GameObject* window = rateUsWindow.Get()) window->SetActive(false);
  if (engine::Text* answer = answerText.Get()) answer->gameObject()->SetActive(false);
  // Handlers run after the window is hidden but still see IsOpened as true; it is cleared after
  // them.
  OnClose.Invoke();
  IsOpened = false;
}

}  // namespace spacetd
