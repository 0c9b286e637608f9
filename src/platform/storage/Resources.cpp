// Loading and caching of designer assets.
#include "platform/storage/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/storage/AtomicFile.h"

namespace engine {

std::string Resources::root_;
std::string Resources::defaultRoot_;

namespace {

using Json = nlohmann::json;

std::map<std::string, std::unique_ptr<ScriptableObject>>& Cache() {
  static std::map<std::string, std::unique_ptr<ScriptableObject>> cache;
  return cache;
}

// Resource paths stay inside the assets folder: no leading slash, no "..", no empty segments.
bool IsValidPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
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
  auto text = AtomicFile::Read(file);
  if (!text) StorageLog("no resource " + path + " (" + file + " is missing or unreadable)");
  return text;
}

Json ParseJson(const std::string& text, const std::string& file) {
  try {
    // Designers may leave comments in their files.
    return Json::parse(text, nullptr, true, true);
  } catch (const Json::parse_error& e) {
    throw AssetError(file, "", std::string("not valid JSON: ") + e.what());
  }
}

}  // namespace

std::string Resources::Root() {
  if (!root_.empty()) return root_;
  if (const char* fromEnvironment = std::getenv("SPACETD_ASSETS"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  return defaultRoot_.empty() ? "assets" : defaultRoot_;
}

ScriptableObject* Resources::LoadAsset(const std::string& path, const AssetRegistry::Factory& fallback) {
  auto& cache = Cache();
  if (auto it = cache.find(path); it != cache.end()) return it->second.get();

  std::string file;
  auto text = ReadResource(path, ".json", file);
  if (!text) return nullptr;
  Json doc = ParseJson(*text, file);
  JsonReader reader(doc, file);
  std::unique_ptr<ScriptableObject> asset = AssetRegistry::BuildObject(reader, fallback);
  asset->name = std::filesystem::path(path).filename().string();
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
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->path().extension() == ".json" && it->is_regular_file(typeError))
      names.push_back(it->path().stem().string());
  }
  if (ec) StorageLog("cannot list the resource folder " + directory + ": " + ec.message());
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
  return ParseJson(*text, file);
}

void Resources::UnloadAll() { Cache().clear(); }

}  // namespace engine
