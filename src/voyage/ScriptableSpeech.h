// ScriptableSpeech: one line of the voyage's commander: its text in four languages and the
// line spoken by each of the four commander voices. Played with the chosen voice it goes to the
// radio queue with its text; with no voice chosen the text alone goes to the event feed as the
// captain's line. ScriptableHero is one commander as the chooser shows it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "platform/storage/ScriptableObject.h"

namespace engine {
class AudioClip;
}

namespace spacetd {

enum class ESpeaker : int { None = 0, Mordane = 1, Quessa = 2, Pemwyn = 3, Tibrok = 4 };

/// The four voices of one line, by commander.
struct Speech {
  std::string mordane, quessa, pemwyn, tibrok;
  /// The sound of that voice; none for None or any other value.
  std::shared_ptr<engine::AudioClip> GetClip(int speaker) const;
  const std::string* ClipName(int speaker) const;
};

class ScriptableSpeech : public engine::ScriptableObject {
 public:
  MemoLocalization texts;
  Speech speech;

  /// Plays the line with the local player's chosen voice (AvatarWindow::Speaker).
  void Play() const;
  void Load(const engine::JsonReader& reader) override;
};

class ScriptableHero : public engine::ScriptableObject {
 public:
  ESpeaker speakerType = ESpeaker::None;
  TurretLocalization avatarFullName;
  std::string intro;

  ESpeaker SpeakerType() const { return speakerType; }
  const std::string& AvatarName() const { return avatarFullName.GetText(); }
  std::shared_ptr<engine::AudioClip> Intro() const;
  void Load(const engine::JsonReader& reader) override;
};

/// A line played once per run at most (until the list is emptied).
class SpeechOnce {
 public:
  explicit SpeechOnce(const ScriptableSpeech* speech) : Speech(speech) {}
  const ScriptableSpeech* Speech;
  bool IsDone = false;
  void Play();
  static void Clear() { listSpeeches.clear(); }
  static inline std::vector<const ScriptableSpeech*> listSpeeches;
};

}  // namespace spacetd
