// MusicPlayer: the battle scenes' music: songs in random order, each fading in, and a layer per
// game situation that moves the music's low-pass cut-off. MusicFacade forwards layer changes from
// older wiring.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

/// One music layer: a label for designers and its low-pass cut-off (Hz).
struct CutoffFreq {
  std::string name;
  float Value = engine::AudioMixer::kOpenCutoff;
};

class MusicPlayer : public engine::Component {
  ENGINE_COMPONENT(MusicPlayer)
 public:
  /// The mixer parameter the layers move.
  static constexpr const char* kCutoffParameter = "MusicCutoffFreq";
  /// Time constant of the cut-off's approach to its layer's value, in real seconds.
  static constexpr float kCutoffTimeConstant = 0.4f;

  /// Layers by number: combat, calm (between rounds), a window covering the game.
  static constexpr int kLayerCombat = 0;
  static constexpr int kLayerCalm = 1;
  static constexpr int kLayerWindow = 2;

  /// Seconds of real time a new song takes to fade in.
  float fadeTime = 1.5f;
  engine::AudioMixerGroup* audioMixerGroup = engine::AudioMixer::Main().FindGroup("Music");
  engine::AudioMixer* audioMixer = &engine::AudioMixer::Main();
  std::vector<CutoffFreq> cutoffFreqs{{"Combat", 22000.0f}, {"Calm", 4000.0f}, {"Window", 900.0f}};
  std::vector<std::shared_ptr<engine::AudioClip>> songs;

  /// The scene's player, found on first use.
  static MusicPlayer* GetInstance();

  /// Moves the cut-off toward that layer's value. A layer the list does not have is logged and
  /// keeps the current target.
  void SelectLayer(int layer);
  /// Adds the player's source: silent, not looping, into the music group.
  void InitMusic();
  /// A random song, never the one just played (a single song plays again), fading in from silence.
  void SelectRandomSong();

  int selectedLayer() const { return selectedLayer_; }
  const std::shared_ptr<engine::AudioClip>& selectedSong() const { return selectedSong_; }
  engine::AudioSource* activeSource() const { return activeSource_.Get(); }
  bool fadeActive() const { return fadeActive_; }
  float targetFreq() const { return targetFreq_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateFreq(float realDelta);
  void HandleFade(float realDelta);

  bool fadeActive_ = false;
  int selectedLayer_ = kLayerCalm;
  std::shared_ptr<engine::AudioClip> selectedSong_;
  int selectedIndex_ = -1;
  engine::Ref<engine::AudioSource> activeSource_;
  float targetFreq_ = engine::AudioMixer::kOpenCutoff;
  static engine::Ref<MusicPlayer> instance_;
};

/// Kept for wiring that changes the music layer through a cross-fading player.
class MusicFacade : public engine::Component {
  ENGINE_COMPONENT(MusicFacade)
 public:
  float totalResourceProgress = 0.0f;

  static MusicFacade* GetInstance();

  /// Logs "CrossFade with old player", selects the layer on the music player, answers true.
  bool CrossFadeToNewLayer(int layer);
  int getCurrentSongNumber() const { return 0; }
  int getCurrentLayerNumber() const { return 0; }
  float getResourceProgress() const { return totalResourceProgress; }

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<MusicFacade> instance_;
};

}  // namespace spacetd
