// Loading and caching of designer assets.
#include "platform/storage/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/storage/AssetJson.h"

namespace engine {

// Turns resource paths into files under a root folder and gives back text, JSON or built objects.
// ReadResource checks the path and reads the file, AssetJson parses it, and LoadAsset builds the
// object and caches it. Something missing is logged and yields nothing, while damaged JSON throws
// AssetError; ReadJson catches that, passes it to Refuse and falls back to defaults.
std::string Resources::root_;
std::string Resources::defaultRoot_;

namespace {

using Json = nlohmann::json;

// Owns the loaded assets; callers get raw pointers into it. The key is the resource path without
// the root, so an asset cached before a root change is still returned afterwards.
std::map<std::string, std::unique_ptr<ScriptableObject>>& Cache() {
  static std::map<std::string, std::unique_ptr<ScriptableObject>> cache;
  return cache;
}

// Resource paths stay inside the assets folder: no leading slash, no "..", no empty segments.
bool IsValidPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    // With no further slash, find gives npos and min turns it into the length. "Levels/Level01"
    // yields 0 to 6, then 7 to 14, and start = 15 ends the loop; "a//b" stops at its empty middle
    // segment.
    size_t end = std::min(path.find('/', start), path.size());
    std::string segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

std::optional<std::string> ReadResource(const std::string& path, const std::string& extension,
                                        std::string& file) {
  if (!IsValidPath(path)) {
    StorageLog("bad resource path \"" + path + "\"");
    return std::nullopt;
  }
  file = Resources::Root() + "/" + path + extension;
  std::string why;
  auto text = AssetJson::ReadText(file, why);
  if (!text) StorageLog("no resource " + path + " (" + file + ": " + why + ")");
  return text;
}

// Each damaged file is told once a run, however often it is read.
bool FirstReport(const std::string& line) {
  static std::set<std::string> told;
  // The whole line is the key, so two different faults in one file are each reported. UnloadAll
  // does not clear this set.
  return told.insert(line).second;
}

}  // namespace

std::string Resources::Root() {
  if (!root_.empty()) return root_;
  // A variable that is set but empty counts as unset.
  if (const char* fromEnvironment = std::getenv("SPACETD_ASSETS"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  return defaultRoot_.empty() ? "assets" : defaultRoot_;
}

ScriptableObject* Resources::LoadAsset(const std::string& path, const AssetRegistry::Factory& fallback) {
  auto& cache = Cache();
  // A cached asset is returned whatever fallback is passed: the first load settles its class, and
  // Load checks the type afterwards.
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();

  std::string file;
  auto text = ReadResource(path, ".json", file);
  // A miss is not cached, so a file added later is found by the next call.
  if (!text) return nullptr;
  Json doc = AssetJson::Parse(*text, file);
  JsonReader reader(doc, file);
  std::unique_ptr<ScriptableObject> asset;
  try {
    asset = AssetRegistry::BuildObject(reader, fallback);
  } catch (const Json::exception& error) {
    // A value read by hand that is not of the kind the reader expected.
    throw AssetJson::Explain(error, file);
  }
  asset->name = std::filesystem::path(path).filename().string();
  // Stored only after building succeeds, so a throw above leaves no half-built entry.
  return (cache[path] = std::move(asset)).get();
}

std::vector<std::string> Resources::AssetPaths(const std::string& folder) {
  if (!IsValidPath(folder)) {
    StorageLog("bad resource folder \"" + folder + "\"");
    return {};
  }
  const std::string directory = Root() + "/" + folder;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms stop the listing on failure instead of throwing; names gathered before
  // that are still returned.
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->path().extension() == ".json" && it->is_regular_file(typeError))
      names.push_back(it->path().stem().string());
  }
  if (ec) StorageLog("cannot list the resource folder " + directory + ": " + ec.message());
  // Directory iteration has no defined order, so sorting is what makes the result repeatable.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = folder + "/" + name;
  return names;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  std::string file;
  return ReadResource(path, ".txt", file);
}

std::optional<Json> Resources::LoadJson(const std::string& path) {
  std::string file;
  auto text = ReadResource(path, ".json", file);
  if (!text) return std::nullopt;
  return AssetJson::Parse(*text, file);
}

bool Resources::ReadJson(const std::string& path, const std::function<void(const JsonReader&)>& read) {
  static const Json empty = Json::object();
  std::string file = Root() + "/" + path + ".json";
  try {
    if (std::optional<Json> doc = LoadJson(path)) {
      try {
        read(JsonReader(*doc, file));
        return true;
      } catch (const std::exception& error) {
        // Only asset and JSON errors count as a damaged file; any other exception from `read` goes
        // on to the caller.
        if (!dynamic_cast<const AssetError*>(&error) && !dynamic_cast<const Json::exception*>(&error)) throw;
        Refuse(AssetJson::Explain(error, file));
      }
    }
  } catch (const AssetError& error) {
    Refuse(error);
  }
  // After a failure partway, `read` runs a second time here, so it must assign every setting again
  // and not build on what the first run left.
  read(JsonReader(empty, file));
  return false;
}

void Resources::Refuse(const AssetError& error) {
  const std::string line = std::string(error.what()) + "; the game goes on without it (defaults are used)";
  if (FirstReport(line)) StorageLog(line);
}

void Resources::UnloadAll() { Cache().clear(); }

}  // namespace engine
