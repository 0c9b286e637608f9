// BarrelBayAnimation.
#include "enemies/BarrelBayAnimation.h"

#include "core/SoundManager.h"
#include "core/ZWeapon.h"
#include "platform/render/AnimationClip.h"

namespace spacetd {

// Drives one barrel's launch bay from its weapon's shot event. Awake subscribes OnShot, enabling
// opens the bay, and a shot of the matching barrel closes it and starts a routine that opens it
// again. The copy constructor takes the settings only, so a copy starts with no weapon, no pending
// routine and a zero count, and finds its own weapon in Awake.
BarrelBayAnimation::BarrelBayAnimation(const BarrelBayAnimation& other)
    : engine::Component(other),
      barrelIndex(other.barrelIndex),
      animationBay(other.animationBay),
      ammoObject(other.ammoObject),
      timeToOpen(other.timeToOpen),
      nameToOpen(other.nameToOpen),
      effectOnOpen(other.effectOnOpen),
      openSound(other.openSound),
      nameToClose(other.nameToClose),
      closeSound(other.closeSound) {}

void BarrelBayAnimation::Awake() {
  if (engine::Animation* clips = animationBay.Get()) clips->playAutomatically = false;
  weapon_ = GetComponentInParent<ZWeapon>(true);
  // The handler captures this, so it is registered under this as owner and OnDestroy must remove
  // it before the object goes.
  if (ZWeapon* weapon = weapon_.Get())
    weapon->OnWeaponShooted.Subscribe([this](ZWeapon*, const WeaponShootedArgs& shot) { OnShot(shot.BarrelIndex, shot.FireDelay); }, this);
  if (engine::GameObject* ammo = ammoObject.Get()) ammo->SetActive(true);
}

void BarrelBayAnimation::OnDestroy() {
  if (ZWeapon* weapon = weapon_.Get()) weapon->OnWeaponShooted.UnsubscribeOwner(this);
}

void BarrelBayAnimation::OnEnable() { Open(); }

void BarrelBayAnimation::OnShot(int barrel, float fireDelay) {
  if (barrel != barrelIndex || !gameObject()->activeInHierarchy()) return;
  // A reopening left over from an earlier shot would otherwise open the bay in the middle of the
  // new cycle.
  StopRoutine(reopen_);
  // With timeToOpen 2, a fireDelay of 5 closes the bay and reopens it after 3 seconds; a fireDelay
  // of 1.5 gives -0.5 and opens it at once.
  const float delay = fireDelay - timeToOpen;
  if (delay > 0) {
    Close();
    reopen_ = StartRoutine(ReopenAfter(delay));
  } else {
    Open();
  }
}

engine::Routine BarrelBayAnimation::ReopenAfter(float seconds) {
  co_await engine::Wait::Seconds(seconds);
  Open();
}

void BarrelBayAnimation::Close() {
  open_ = false;
  if (engine::GameObject* ammo = ammoObject.Get()) ammo->SetActive(false);
  engine::Animation* clips = animationBay.Get();
  if (clips && clips->GetState(nameToClose)) clips->Play(nameToClose);
  if (!closeSound) return;
  float length = 0;
  if (clips)
    if (engine::AnimationState* state = clips->GetState(nameToClose); state && state->clip) length = state->clip->length();
  if (SoundManager* sounds = SoundManager::Instance()) sounds->Play3D(transform()->position(), closeSound, length);
}

void BarrelBayAnimation::Open() {
  open_ = true;
  ++openings_;
  if (engine::GameObject* ammo = ammoObject.Get()) ammo->SetActive(true);
  if (engine::Animation* clips = animationBay.Get(); clips && clips->GetState(nameToOpen)) clips->Play(nameToOpen);
  if (engine::GameObject* effect = effectOnOpen.Get()) {
    // Switching off first makes an effect that is still active from the last opening start again.
    effect->SetActive(false);
    effect->SetActive(true);
  }
  if (openSound)
    if (SoundManager* sounds = SoundManager::Instance()) sounds->Play3D(transform()->position(), openSound, openSound->length());
}

}  // namespace spacetd
