// Designer content by resource path: data assets (JSON), text resources and raw JSON under the assets folder.
#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/AssetRegistry.h"
#include "platform/storage/ScriptableObject.h"
#include "platform/storage/StorageLog.h"

namespace engine {

/// Paths are relative to the assets folder and have no extension: "Levels/Level01" is
/// <root>/Levels/Level01.json. An asset is loaded once and shared: every Load of the same path
/// gives the same object until UnloadAll. Main thread only.
class Resources {
 public:
  /// The assets folder; an empty path goes back to $SPACETD_ASSETS, then the default root, then "assets".
  static void SetRoot(const std::string& path) { root_ = path; }
  /// The root used when neither SetRoot nor $SPACETD_ASSETS gives one (the game's build folder of assets).
  static void SetDefaultRoot(const std::string& path) { defaultRoot_ = path; }
  static std::string Root();

  /// The asset at `path`, loaded on first use; nullptr (and a log line) when there is no such file
  /// or it is not a T. Throws AssetError when the file is malformed.
  template <class T>
  static T* Load(const std::string& path) {
    ScriptableObject* asset = LoadAsset(path, AssetRegistry::DefaultFactory<T>());
    if (!asset) return nullptr;
    T* typed = dynamic_cast<T*>(asset);
    if (!typed) StorageLog("asset " + path + " is not of the class asked for");
    return typed;
  }

  /// The asset at `path`, or nullptr: a missing or damaged one (not JSON, a field of the wrong
  /// type or out of range) is refused with one line naming its file and field, and the caller
  /// carries on without it.
  template <class T>
  static T* TryLoad(const std::string& path) {
    try {
      return Load<T>(path);
    } catch (const AssetError& error) {
      Refuse(error);
      return nullptr;
    }
  }

  /// Every asset of `folder` (not its subfolders) that is a T, in file-name order. Throws
  /// AssetError when one of them is malformed.
  template <class T>
  static std::vector<T*> LoadAll(const std::string& folder) {
    std::vector<T*> assets;
    for (const std::string& path : AssetPaths(folder)) {
      if (T* typed = dynamic_cast<T*>(LoadAsset(path, AssetRegistry::DefaultFactory<T>()))) assets.push_back(typed);
    }
    return assets;
  }

  /// LoadAll that leaves out the damaged assets of the folder, each refused as TryLoad does.
  template <class T>
  static std::vector<T*> TryLoadAll(const std::string& folder) {
    std::vector<T*> assets;
    for (const std::string& path : AssetPaths(folder))
      if (T* typed = TryLoad<T>(path)) assets.push_back(typed);
    return assets;
  }

  /// The text resource <root>/<path>.txt; nothing (and a log line) when it is missing.
  static std::optional<std::string> LoadText(const std::string& path);

  /// The JSON of <root>/<path>.json, not turned into an asset; nothing when it is missing.
  /// Throws AssetError when it is not valid JSON.
  static std::optional<nlohmann::json> LoadJson(const std::string& path);

  /// Reads the settings file <root>/<path>.json with `read`. A missing file, or a damaged one (not
  /// JSON, or `read` meets a field of the wrong type or out of range), is said once, naming the
  /// file and the field; `read` then runs on an empty object, so every setting takes its default.
  /// False when the defaults were used.
  static bool ReadJson(const std::string& path, const std::function<void(const JsonReader&)>& read);

  /// Says once why an asset was refused (its file and field) and that the game goes on without it.
  static void Refuse(const AssetError& error);

  /// Drops every loaded asset; pointers handed out before are no longer valid.
  static void UnloadAll();

  /// "folder/Name" for each .json file of the folder, in name order (for loading one at a time).
  static std::vector<std::string> AssetPaths(const std::string& folder);

 private:
  static ScriptableObject* LoadAsset(const std::string& path, const AssetRegistry::Factory& fallback);

  static std::string root_;
  static std::string defaultRoot_;
};

}  // namespace engine
