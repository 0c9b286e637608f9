// TurretFilter.
#include "core/TurretFilter.h"

#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// [SECTION] The condition

bool TurretFilter::IsActive() const {
  // A turret without filters is unlocked from the start.
  if (listFilters.empty()) return true;
  bool all = true;
  for (const auto& filter : listFilters)
    if (!filter || !filter->IsActive()) all = false;
  // A missing filter counts as a failed one, and ShowAll overrides any failure.
  return all || ShowAll;
}

void TurretFilter::Load(const engine::JsonReader& reader) {
  // The filter classes must be registered before LoadFilter asks the registry to build one by its
  // type.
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

// Returns null when the resource does not exist, which Load reports as a failure naming the path;
// a file without a type is refused here.
std::shared_ptr<BaseFilter> TurretFilter::LoadFilter(const std::string& path) {
  RegisterFilterAssets();
  std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
  if (!json) return nullptr;
  engine::JsonReader reader(*json, path + ".json");
  if (!reader.Has("type")) reader.Fail("type", "must name the filter's class");
  std::shared_ptr<BaseFilter> filter = engine::AssetRegistry::Build<BaseFilter>(reader);
  if (filter) {
    // The name is the part after the last slash: "Filters/Halloween" gives "Halloween", and a path
    // without a slash is used whole.
    size_t slash = path.find_last_of('/');
    filter->name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  return filter;
}

void RegisterFilterAssets() {
  // Load and LoadFilter both call this, so the flag makes repeated calls do nothing.
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::AssetRegistry::Register<MinLevelFilter>("MinLevelFilter");
  engine::AssetRegistry::Register<SurviveFilter>("SurviveFilter");
  engine::AssetRegistry::Register<BossModuleFilter>("BossModuleFilter");
  engine::AssetRegistry::Register<HalloweenFilter>("HalloweenFilter");
}

}  // namespace spacetd
