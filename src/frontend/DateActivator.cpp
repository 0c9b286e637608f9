// DateActivator.
#include "frontend/DateActivator.h"

#include <cctype>

namespace spacetd {

namespace {
// Exactly two digits, a dot, two digits, a dot, four digits, and a real calendar day.
bool ParseDate(const std::string& text, int& day, int& month, int& year) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  // With all eight positions known to be digits, the std::stoi calls below cannot throw.
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  day = std::stoi(text.substr(0, 2));
  month = std::stoi(text.substr(3, 2));
  year = std::stoi(text.substr(6, 4));
  if (month < 1 || month > 12 || day < 1 || year < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // February gains a day in leap years: 2024 gives 29, while 1900, divisible by 100 but not by
  // 400, gives 28.
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}
}  // namespace

bool DateActivator::IsBefore(const std::string& text, const std::tm& today) {
  int day = 0, month = 0, year = 0;
  if (!ParseDate(text, day, month, year)) return false;
  // tm_year counts from 1900 and tm_mon from 0, so 24 December 2024 (124, 11, 24) becomes
  // 20241224. Keys built this way compare in calendar order.
  const int todayKey = (today.tm_year + 1900) * 10000 + (today.tm_mon + 1) * 100 + today.tm_mday;
  // The comparison is strict, so the date itself already belongs to the later period.
  return todayKey < year * 10000 + month * 100 + day;
}

void DateActivator::ActivateObjects(std::vector<engine::Ref<engine::GameObject>>& list, bool activate) {
  for (auto& entry : list) {
    engine::GameObject* object = entry.Get();
    if (!object) continue;
    if (activate) {
      if (!object->activeSelf()) object->SetActive(true);
    } else {
      // Destroying is final: the other period's objects cannot be brought back by a later Apply
      // with another day.
      engine::Destroy(object);
    }
  }
}

void DateActivator::Apply(const std::tm& today) {
  const bool before = IsBefore(date, today);
  ActivateObjects(activeBefore, before);
  // The flags are opposites, so one list is activated and the other destroyed.
  ActivateObjects(activeAfter, !before);
  if (engine::AudioSource* source = audioSource.Get()) {
    source->clip = before ? clipBefore : clipAfter;
    source->Play();
  }
}

void DateActivator::Awake() {
  if (!checkDate) return;
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  Apply(today);
}

}  // namespace spacetd
