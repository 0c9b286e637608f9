// ColorChanger.
#include "frontend/ColorChanger.h"

#include <cctype>
#include <ctime>
#include <tuple>

#include "frontend/TabGroup.h"

namespace spacetd {

// Puts theme hues into the colours of a screen's widgets. Awake tests the switch and the end date,
// then ApplyTheme runs the lists one after another. A list reads the hue of its own theme colour,
// skips references that no longer resolve and rewrites the remaining targets through WithHue.
engine::Color WithHue(const engine::Color& color, float hue) {
  float h = 0, s = 0, v = 0;
  engine::Color::RGBToHSV(color, h, s, v);
  engine::Color out = engine::Color::HSVToRGB(hue, s, v);
  // The HSV round trip carries no alpha, so it is copied over by hand.
  out.a = color.a;
  return out;
}

float HueOf(const engine::Color& color) {
  float h = 0, s = 0, v = 0;
  engine::Color::RGBToHSV(color, h, s, v);
  return h;
}

// [SECTION] Lists

void ButtonList::ApplyColor() {
  // Must come before the loop: UpdateHSVColor reads origH.
  origH = HueOf(color);
  for (const engine::Ref<engine::Button>& ref : buttons) {
    engine::Button* button = ref.Get();
    if (!button) continue;
    // The virtual overload edits a copy, so a derived list can change other entries before the
    // block is written back.
    engine::ColorBlock block = button->colors;
    ApplyColor(block);
    button->colors = block;
  }
}

void ButtonList::ApplyColor(engine::ColorBlock& block) { block.normalColor = UpdateHSVColor(block.normalColor); }

void ImageList::ApplyColor() {
  origH = HueOf(color);
  for (const engine::Ref<engine::Image>& ref : images)
    if (engine::Image* image = ref.Get()) image->color = UpdateHSVColor(image->color);
}

void TabGroupList::ApplyColor() {
  normalH = HueOf(normalColor);
  selectedH = HueOf(selectedColor);
  for (const engine::Ref<TabGroup>& ref : tabGroups) {
    TabGroup* group = ref.Get();
    if (!group) continue;
    group->normalColor = UpdateHSVColor(group->normalColor, normalH);
    // Copied whole, alpha included, unlike the normal colour, which takes only the hue.
    group->selectedColor = selectedColor;
  }
}

void ParticleSystemList::ApplyColor() {
  origH = HueOf(color);
  for (const engine::Ref<engine::ParticleSystem>& ref : particles) {
    engine::ParticleSystem* system = ref.Get();
    if (!system) continue;
    // A reference, so the assignment below changes the system itself; both ends of the range are
    // recoloured.
    engine::MinMaxColor& start = system->main.startColor;
    start = engine::MinMaxColor(UpdateHSVColor(start.min), UpdateHSVColor(start.max));
  }
}

// [SECTION] Changer

namespace {

/// Reads exactly "dd.MM.yyyy" into a real calendar day.
bool ParseDate(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  // Digits only: std::stoi would otherwise accept a sign or a space, or throw on letters.
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  day = std::stoi(text.substr(0, 2));
  month = std::stoi(text.substr(3, 2));
  year = std::stoi(text.substr(6, 4));
  // The month has to be in range before it indexes kDays.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 29.02.2024 passes, as 28 + 1 = 29; 29.02.2023 does not.
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

}  // namespace

bool ColorChanger::IsExpired() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0.
  return IsExpiredOn(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool ColorChanger::IsExpiredOn(int year, int month, int day) const {
  if (!checkDate) return false;
  int endYear = 0, endMonth = 0, endDay = 0;
  // An unreadable date counts as expired, so Awake leaves the colours alone.
  if (!ParseDate(date, endYear, endMonth, endDay)) return true;
  // Compares year, then month, then day: for 10.11.2020, 9 November is still valid and 10 November
  // is expired.
  return std::tie(year, month, day) >= std::tie(endYear, endMonth, endDay);
}

engine::Color ColorChanger::UpdateHSVColor(const engine::Color& colorIn) const {
  // Reads the theme colour directly rather than images.origH, so it works before ApplyTheme has
  // run.
  return WithHue(colorIn, HueOf(images.color));
}

void ColorChanger::ApplyTheme() {
  buttons.ApplyColor();
  images.ApplyColor();
  windows.ApplyColor();
  scrolls.ApplyColor();
  tabGroups.ApplyColor();
  particles.ApplyColor();
}

void ColorChanger::Awake() {
  if (activateChanger && !IsExpired()) ApplyTheme();
}

}  // namespace spacetd
