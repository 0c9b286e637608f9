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

namespace engine {

std::string SoundLibrary::root_;

namespace {

std::map<std::string, std::shared_ptr<AudioClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<AudioClip>> clips;
  return clips;
}

std::shared_ptr<AudioClip> ReadRecipe(const std::string& name, const std::string& path) {
  std::ifstream file(path);
  if (!file) return nullptr;
  std::stringstream text;
  text << file.rdbuf();
  nlohmann::json json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded()) {
    Log::Error("sound " + name + ": " + path + " is not valid JSON");
    return nullptr;
  }
  // A recipe without a name of its own is named after its file.
  if (json.is_object() && !json.contains("name")) json["name"] = name;
  std::string error;
  auto clip = AudioClip::FromRecipe(json, error);
  if (!clip) Log::Error(error);
  return clip;
}

std::shared_ptr<AudioClip> ReadWav(const std::string& name, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return nullptr;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string error;
  auto clip = AudioClip::FromWav(name, bytes, error);
  if (!clip) Log::Error(error + " (" + path + ")");
  return clip;
}

}  // namespace

void SoundLibrary::SetRoot(const std::string& assetsFolder) { root_ = assetsFolder; }

std::string SoundLibrary::Root() {
  if (!root_.empty()) return root_;
  if (const char* fromEnvironment = std::getenv("SPACETD_ASSETS"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  return "assets";
}

std::shared_ptr<AudioClip> SoundLibrary::Get(const std::string& name) {
  auto& clips = Clips();
  if (auto found = clips.find(name); found != clips.end()) return found->second;
  const std::string base = Root() + "/sounds/" + name;
  const bool hasRecipe = std::filesystem::exists(base + ".json");
  const bool hasWav = std::filesystem::exists(base + ".wav");
  if (!hasRecipe && !hasWav) {
    Log::Error("no sound named " + name + " (" + base + ".json or .wav)");
    return nullptr;
  }
  auto clip = hasRecipe ? ReadRecipe(name, base + ".json") : ReadWav(name, base + ".wav");
  if (clip) clips[name] = clip;
  return clip;
}

void SoundLibrary::Register(const std::string& name, std::shared_ptr<AudioClip> clip) { Clips()[name] = std::move(clip); }

std::vector<std::string> SoundLibrary::Names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/sounds", ec)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".json" || ext == ".wav")) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void SoundLibrary::Clear() { Clips().clear(); }

}  // namespace engine
