// SoundLibrary: clips by name, from sound recipes (assets/sounds/<name>.json) or WAV files
// (assets/sounds/<name>.wav), read once and shared.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

class SoundLibrary {
 public:
  /// The clip, read on first use (recipe first, then WAV); null, with a log line, when there
  /// is neither or the file is malformed.
  static std::shared_ptr<AudioClip> Get(const std::string& name);
  /// Adds or replaces a clip under `name`.
  static void Register(const std::string& name, std::shared_ptr<AudioClip> clip);
  /// The assets folder (sounds are in its "sounds" folder). Empty goes back to
  /// $SPACETD_ASSETS, else "assets".
  static void SetRoot(const std::string& assetsFolder);
  static std::string Root();
  /// Names of the recipe and WAV files, in name order, each once.
  static std::vector<std::string> Names();
  /// Forgets every clip read or registered.
  static void Clear();

 private:
  static std::string root_;
};

}  // namespace engine
