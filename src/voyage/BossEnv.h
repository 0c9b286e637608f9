// AuroraBossEnv: the step of the boss fight. Every peer returns to normal space and takes the
// objective bar's colour; the master clears the ordinary enemy ships away, lets every peer's
// warp build up and flash as the boss arrives, spawns the boss beside the shared ship, lets the
// ship glide along with it, shows the boss's hull on the bar and completes when the boss is gone.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "voyage/FieldSteps.h"

namespace spacetd {

class AuroraBossShip;

class AuroraBossEnv : public FieldEnv {
 public:
  /// The commander's lines of the fight, by index in the ship's speech list.
  static constexpr int kSpeechBegins = 9, kSpeechArrives = 10, kSpeechSpawned = 11, kSpeechDestroyed = 12;

  float warpDelay = 1;
  engine::Color indicatorColor{1, 0.35f, 0.3f, 1};
  /// The boss's template in the ship list (its pool survives the release).
  uint8_t bossPrefabId = 5;

  // [SECTION] Run-time, master
  engine::Ref<engine::GameObject> _boss;
  engine::Ref<AuroraBossShip> _bossShip;
  float _startTime = 0;
  /// The boss spawned and was fought to its end in this step.
  bool _fought = false;

  void Activate(double startTime) override;
  void Deactivate() override;
  bool HasCoroutine() override;
  engine::Routine CustomCoroutine() override;
  void Load(const engine::JsonReader& reader) override;

 private:
  void Speech(int index);
  void BossWarp(bool charging);
  void EndGlide();
  bool gliding_ = false;
};

}  // namespace spacetd
