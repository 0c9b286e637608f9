// BarrelBayAnimation: the launch bay of one barrel of a turret. The bay closes when its barrel
// fires and reopens, with its ammunition shown again, timeToOpen seconds before the barrel can fire
// again; a barrel that fires faster than that keeps its bay open.
#pragma once
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Animation.h"

namespace spacetd {

class ZWeapon;
struct WeaponShootedArgs;

class BarrelBayAnimation : public engine::Component {
  ENGINE_COMPONENT(BarrelBayAnimation)
 public:
  BarrelBayAnimation() = default;
  BarrelBayAnimation(const BarrelBayAnimation& other);

  int barrelIndex = 0;
  engine::Ref<engine::Animation> animationBay;
  engine::Ref<engine::GameObject> ammoObject;
  float timeToOpen = 2;
  std::string nameToOpen = "open";
  engine::Ref<engine::GameObject> effectOnOpen;
  std::shared_ptr<engine::AudioClip> openSound;
  std::string nameToClose = "close";
  std::shared_ptr<engine::AudioClip> closeSound;

  bool isOpen() const { return open_; }
  int openings() const { return openings_; }

  /// What the weapon's shot event calls.
  void OnShot(int barrel, float fireDelay);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void Open();
  void Close();
  engine::Routine ReopenAfter(float seconds);

  engine::Ref<ZWeapon> weapon_;
  engine::RoutineHandle reopen_;
  bool open_ = false;
  int openings_ = 0;
};

}  // namespace spacetd
