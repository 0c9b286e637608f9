// SoundLibrary: reading recipes and WAV files.
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/storage/AssetJson.h"
#include "platform/storage/AtomicFile.h"

namespace engine {

// Resolves a sound name to one shared clip: the cache is asked first, then a recipe and then a WAV
// file under the root's sounds folder, and whatever decodes is stored for the next caller.
// Failures the two readers detect become a log line and a null pointer. The cache and the root are
// process-wide statics used without a lock here, so calls from several threads need ordering from
// outside. Changing the root does not empty the cache: names already loaded keep their clips until
// Clear.
std::string SoundLibrary::root_;

namespace {

// Built on first use, so a static initialiser in another source file can register a clip before
// this file's own statics are set up.
std::map<std::string, std::shared_ptr<AudioClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<AudioClip>> clips;
  return clips;
}

std::shared_ptr<AudioClip> ReadRecipe(const std::string& name, const std::string& path) {
  std::string why;
  std::optional<std::string> text = AssetJson::ReadText(path, why);
  if (!text) {
    Log::Error("sound " + name + " refused (" + path + ": " + why + ")");
    return nullptr;
  }
  try {
    nlohmann::json json = AssetJson::Parse(*text, path);
    // A recipe without a name of its own is named after its file.
    if (json.is_object() && !json.contains("name")) json["name"] = name;
    std::string error;
    auto clip = AudioClip::FromRecipe(json, error);
    if (!clip) Log::Error("sound " + name + " refused (" + path + "): " + error);
    return clip;
  } catch (const std::exception& error) {
    Log::Error("sound " + name + " refused: " + AssetJson::Explain(error, path).what());
    return nullptr;
  }
}

// Sound files larger than this are not read.
constexpr size_t kMaxWavBytes = 64u << 20;

std::shared_ptr<AudioClip> ReadWav(const std::string& name, const std::string& path) {
  std::string why;
  std::optional<std::string> file = AtomicFile::Read(path, &why, kMaxWavBytes);
  if (!file) {
    Log::Error("sound " + name + " refused (" + path + ": " + why + ")");
    return nullptr;
  }
  const std::vector<uint8_t> bytes(file->begin(), file->end());
  std::string error;
  auto clip = AudioClip::FromWav(name, bytes, error);
  if (!clip) Log::Error(error + " (" + path + ")");
  return clip;
}

}  // namespace

void SoundLibrary::SetRoot(const std::string& assetsFolder) { root_ = assetsFolder; }

std::string SoundLibrary::Root() {
  // An environment variable that is set but empty counts as unset.
  if (!root_.empty()) return root_;
  if (const char* fromEnvironment = std::getenv("SPACETD_ASSETS"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  return "assets";
}

std::shared_ptr<AudioClip> SoundLibrary::Get(const std::string& name) {
  auto& clips = Clips();
  if (auto found = clips.find(name); found != clips.end()) return found->second;
  const std::string base = Root() + "/sounds/" + name;
  // When both files exist the recipe wins, and a recipe that fails to load does not fall back to
  // the WAV.
  const bool hasRecipe = std::filesystem::exists(base + ".json");
  const bool hasWav = std::filesystem::exists(base + ".wav");
  if (!hasRecipe && !hasWav) {
    Log::Error("no sound named " + name + " (" + base + ".json or .wav)");
    return nullptr;
  }
  auto clip = hasRecipe ? ReadRecipe(name, base + ".json") : ReadWav(name, base + ".wav");
  // Failures are not cached, so the next Get reads the file again and picks up a corrected one.
  if (clip) clips[name] = clip;
  return clip;
}

void SoundLibrary::Register(const std::string& name, std::shared_ptr<AudioClip> clip) { Clips()[name] = std::move(clip); }

std::vector<std::string> SoundLibrary::Names() {
  std::vector<std::string> names;
  // With an error code a missing folder gives an empty range rather than an exception, so the list
  // comes back empty.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/sounds", ec)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".json" || ext == ".wav")) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  // unique drops only neighbours, so the sort must come first: laser.json and laser.wav then give
  // one "laser".
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void SoundLibrary::Clear() { Clips().clear(); }

}  // namespace engine
