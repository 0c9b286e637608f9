// ScriptableSpeech, ScriptableHero, SpeechOnce.
#include "voyage/ScriptableSpeech.h"

#include <algorithm>

#include "platform/audio/SoundLibrary.h"
#include "platform/storage/JsonReader.h"
#include "voyage/AvatarWindow.h"
#include "voyage/VoyageRadio.h"

namespace spacetd {

// Turns commander lines and commander profiles from asset data into sound and text. Load fills the
// clip names, Play picks one by AvatarWindow::Speaker through GetClip and ClipName, and
// VoyageRadio receives the result. SpeechOnce adds a list shared by all its objects, which holds
// back lines already played.
const std::string* Speech::ClipName(int speaker) const {
  switch (static_cast<ESpeaker>(speaker)) {
    case ESpeaker::Mordane: return &mordane;
    case ESpeaker::Quessa: return &quessa;
    case ESpeaker::Pemwyn: return &pemwyn;
    case ESpeaker::Tibrok: return &tibrok;
    default: return nullptr;
  }
}

std::shared_ptr<engine::AudioClip> Speech::GetClip(int speaker) const {
  const std::string* name = ClipName(speaker);
  // An unknown speaker and an unnamed clip end the same way, with no sound; Play still passes the
  // text on.
  if (!name || name->empty()) return nullptr;
  return engine::SoundLibrary::Get(*name);
}

void ScriptableSpeech::Play() const {
  const std::string& text = texts.GetText();
  if (AvatarWindow::Speaker == ESpeaker::None) {
    VoyageRadio::Captain(text);
    return;
  }
  VoyageRadio::Speak(speech.GetClip(static_cast<int>(AvatarWindow::Speaker)), text);
}

void ScriptableSpeech::Load(const engine::JsonReader& reader) {
  texts = MemoLocalization::Read(reader.Object("texts"));
  engine::JsonReader voices = reader.Object("speech");
  speech.mordane = voices.String("mordane");
  speech.quessa = voices.String("quessa");
  speech.pemwyn = voices.String("pemwyn");
  speech.tibrok = voices.String("tibrok");
}

std::shared_ptr<engine::AudioClip> ScriptableHero::Intro() const {
  return intro.empty() ? nullptr : engine::SoundLibrary::Get(intro);
}

void ScriptableHero::Load(const engine::JsonReader& reader) {
  int type = reader.Int("speakerType", 0);
  // A missing speakerType reads as 0, which is ESpeaker::None, so it is rejected like any other
  // value outside 1 to 4.
  if (type < 1 || type > 4) reader.Fail("speakerType", "is not a commander (1-4)");
  speakerType = static_cast<ESpeaker>(type);
  avatarFullName = TurretLocalization::Read(reader.Object("avatarFullName"));
  intro = reader.String("intro");
}

void SpeechOnce::Play() {
  if (!Speech) return;
  // Lines are compared by asset address in a static list, so two SpeechOnce objects holding the
  // same asset play it once between them. The one held back keeps IsDone false. Clear empties the
  // list and lets the lines play again.
  if (std::find(listSpeeches.begin(), listSpeeches.end(), Speech) != listSpeeches.end()) return;
  Speech->Play();
  listSpeeches.push_back(Speech);
  IsDone = true;
}

}  // namespace spacetd
