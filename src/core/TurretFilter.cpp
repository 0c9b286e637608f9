// Unlock filters.
#include "core/TurretFilter.h"

#include <cstdio>

#include "core/GameModes.h"
#include "core/ScriptableSkin.h"
#include "platform/math/Random.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// [SECTION] The filters

bool MinLevelFilter::IsActive() const {
  if (!IsFirstCampaign()) return true;
  LevelLibrary* library = LevelLibrary::GetInstance();
  std::string level = LevelNameOf(minLevel);
  int index = -1;
  if (library)
    for (size_t i = 0; i < library->levelList.size(); ++i)
      if (library->levelList[i] && library->levelList[i]->name == level) {
        index = static_cast<int>(i);
        break;
      }
  return index <= WaveSpawner::maxLevelIndex;
}

void MinLevelFilter::Load(const engine::JsonReader& reader) { minLevel = reader.RequiredString("minLevel"); }

bool SurviveFilter::IsActive() const {
  if (IsFirstCampaign()) return true;
  return engine::ProtectedPrefs::HasKey("turret_" + turret);
}

void SurviveFilter::Load(const engine::JsonReader& reader) { turret = reader.RequiredString("turret"); }

bool BossModuleFilter::IsActive() const { return engine::ProtectedPrefs::HasKey(GetHashCode()); }

void BossModuleFilter::Activate() {
  if (engine::ProtectedPrefs::HasKey(GetHashCode())) return;
  // Only the key's presence is ever read.
  engine::ProtectedPrefs::SetInt(GetHashCode(), engine::Random::Range(1, 1 << 30));
  // The match's event feed, which would announce the unlocked turret, is not part of this game yet.
}

void BossModuleFilter::Load(const engine::JsonReader& reader) {
  eraseData = reader.Bool("eraseData", eraseData);
  turret = reader.String("turret");
}

HalloweenFilter::Date HalloweenFilter::LocalToday() {
  if (Today) return Today();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

bool HalloweenFilter::ParseDate(const std::string& text, Date& out) {
  // Exactly two digits, a dot, two digits, a dot, four digits.
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  Date date{std::stoi(text.substr(6, 4)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2))};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
  int days = kDays[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
  if (date.day > days) return false;
  out = date;
  return true;
}

bool HalloweenFilter::IsActive() const {
  Date end;
  if (!ParseDate(date, end)) return false;
  return LocalToday() < end;
}

void HalloweenFilter::Load(const engine::JsonReader& reader) { date = reader.String("date"); }

// [SECTION] The condition

bool TurretFilter::IsActive() const {
  if (listFilters.empty()) return true;
  bool all = true;
  for (const auto& filter : listFilters)
    if (!filter || !filter->IsActive()) all = false;
  return all || ShowAll;
}

void TurretFilter::Load(const engine::JsonReader& reader) {
  RegisterFilterAssets();
  hasLockText = reader.Has("lockText");
  lockText = hasLockText ? TurretLocalization::Read(reader.Object("lockText")) : TurretLocalization{};
  listFilters.clear();
  for (const std::string& path : reader.Strings("listFilters")) {
    std::shared_ptr<BaseFilter> filter = LoadFilter(path);
    if (!filter) reader.Fail("listFilters", "names no unlock filter at " + path);
    listFilters.push_back(filter);
  }
}

std::shared_ptr<BaseFilter> TurretFilter::LoadFilter(const std::string& path) {
  RegisterFilterAssets();
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  if (!json) return nullptr;
  engine::JsonReader reader(*json, path + ".json");
  if (!reader.Has("type")) reader.Fail("type", "must name the filter's class");
  std::shared_ptr<BaseFilter> filter = engine::AssetRegistry::Build<BaseFilter>(reader);
  if (filter) {
    size_t slash = path.find_last_of('/');
    filter->name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return filter;
}

void RegisterFilterAssets() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::AssetRegistry::Register<MinLevelFilter>("MinLevelFilter");
  engine::AssetRegistry::Register<SurviveFilter>("SurviveFilter");
  engine::AssetRegistry::Register<BossModuleFilter>("BossModuleFilter");
  engine::AssetRegistry::Register<HalloweenFilter>("HalloweenFilter");
}

}  // namespace spacetd
