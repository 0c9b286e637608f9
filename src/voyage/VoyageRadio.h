// VoyageRadio: where the commander's lines go: a voiced line with its text to the match's radio
// queue, a captain's line to the event feed. Every line is also written to the log, so a
// headless run shows what was said.
#pragma once
#include <memory>
#include <string>

namespace engine {
class AudioClip;
}

namespace spacetd {

struct VoyageRadio {
  static void Speak(const std::shared_ptr<engine::AudioClip>& clip, const std::string& text);
  static void Captain(const std::string& text);
  /// Lines said since the scene began (tests and the run report read it).
  static inline int LinesSaid = 0;
  static inline std::string LastLine;
};

}  // namespace spacetd
