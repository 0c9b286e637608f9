// AvatarWindow: the commander chooser of the voyage. At the start of a match each player picks
// one of four commander voices, or none (the lines then appear as the captain's lines in the
// feed); with "remember" on, later matches start with that choice without asking.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "voyage/ScriptableSpeech.h"

namespace engine {
class AudioSource;
class Text;
class Toggle;
}  // namespace engine

namespace spacetd {

class AvatarWindow : public engine::Component {
  ENGINE_COMPONENT(AvatarWindow)
 public:
  static constexpr const char* kCommanderKey = "Commander";
  static constexpr const char* kRememberKey = "RememberCommander";

  /// This peer's chosen voice.
  static inline ESpeaker Speaker = ESpeaker::None;
  static AvatarWindow* Instance() { return instance_.Get(); }

  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::Toggle> toggleChoice;
  /// The commanders offered, in the chooser's order.
  std::vector<const ScriptableHero*> heroes;

  /// At match start: shows the chooser, or takes the remembered voice.
  void AutoOpen();
  void SelectSpeaker(const ScriptableHero& speaker);
  void NoVoice();
  void PlayIntro(const ScriptableHero& speaker);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Choose(ESpeaker speaker);
  static inline engine::Ref<AvatarWindow> instance_;
};

/// One entry of the chooser: its commander's name, a listen button and a choose button.
class SpeakerItem : public engine::Component {
  ENGINE_COMPONENT(SpeakerItem)
 public:
  const ScriptableHero* speaker = nullptr;
  engine::Ref<engine::Text> text;
  engine::Ref<AvatarWindow> window;

  void PlaySound();
  void SelectSpeaker();
  void Awake() override;
  void OnEnable() override;
};

}  // namespace spacetd
