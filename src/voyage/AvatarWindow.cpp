// AvatarWindow and SpeakerItem.
#include "voyage/AvatarWindow.h"

#include "core/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace spacetd {

namespace {
// Lets the player choose which commander speaks and remembers the choice in PlayerPrefs. AutoOpen
// either takes over a remembered commander and stays closed or shows the window. Both ways of
// choosing end in Choose, which stores the result and hides the window. SpeakerItem is one entry
// of the list and passes its clicks on to the window.
bool RememberSet() { return engine::PlayerPrefs::HasKey(AvatarWindow::kRememberKey) && engine::PlayerPrefs::GetInt(AvatarWindow::kRememberKey) > 0; }
void Click() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayButtonClick();
}
}  // namespace

void AvatarWindow::Awake() {
  instance_ = this;
  Speaker = ESpeaker::None;
}

void AvatarWindow::OnDestroy() {
  // Cleared only while it still points here, so a window registered later is not lost.
  if (instance_.Get() == this) instance_ = nullptr;
}

void AvatarWindow::OnEnable() {
  // A missing key counts as on here, whereas RememberSet treats it as off. The box is thus ticked
  // on first use although nothing is remembered yet.
  bool on = !engine::PlayerPrefs::HasKey(kRememberKey) || engine::PlayerPrefs::GetInt(kRememberKey) > 0;
  if (engine::Toggle* toggle = toggleChoice.Get()) toggle->SetIsOnWithoutNotify(on);
}

void AvatarWindow::AutoOpen() {
  instance_ = this;
  bool remember = RememberSet();
  if (engine::Toggle* toggle = toggleChoice.Get()) toggle->SetIsOnWithoutNotify(remember);
  // Skipping the window takes both the remember flag and a stored commander.
  if (!remember || !engine::PlayerPrefs::HasKey(kCommanderKey)) {
    gameObject()->SetActive(true);
    return;
  }
  int chosen = engine::PlayerPrefs::GetInt(kCommanderKey);
  // The stored number is checked before the cast; a 7, for instance, falls back to None.
  Speaker = chosen >= 0 && chosen <= 4 ? static_cast<ESpeaker>(chosen) : ESpeaker::None;
  gameObject()->SetActive(false);
  engine::Log::Info("voyage: the remembered commander " + std::to_string(static_cast<int>(Speaker)) + " speaks");
}

void AvatarWindow::Choose(ESpeaker speaker) {
  Speaker = speaker;
  engine::Toggle* toggle = toggleChoice.Get();
  engine::PlayerPrefs::SetInt(kRememberKey, toggle && toggle->isOn() ? 1 : 0);
  // Stored even when the box is off; AutoOpen then ignores it because the flag is 0.
  engine::PlayerPrefs::SetInt(kCommanderKey, static_cast<int>(speaker));
  engine::PlayerPrefs::Save();
  gameObject()->SetActive(false);
  engine::Log::Info("voyage: commander " + std::to_string(static_cast<int>(speaker)) + " chosen");
}

void AvatarWindow::SelectSpeaker(const ScriptableHero& speaker) { Choose(speaker.SpeakerType()); }

// Silence is remembered like any other choice, so with the box ticked the window stays closed next
// time.
void AvatarWindow::NoVoice() { Choose(ESpeaker::None); }

void AvatarWindow::PlayIntro(const ScriptableHero& speaker) {
  engine::AudioSource* source = audioSource.Get();
  if (!source) return;
  // A running intro stops even if the new speaker has no clip.
  if (source->isPlaying()) source->Stop();
  if (auto clip = speaker.Intro()) {
    source->clip = clip;
    source->Play();
  }
}

void SpeakerItem::Awake() {
  // A window that is already assigned is kept; the parent search is only the fallback.
  if (!window) window = GetComponentInParent<AvatarWindow>(true);
}

void SpeakerItem::OnEnable() {
  if (engine::Text* label = text.Get(); label && speaker) label->text = speaker->AvatarName();
}

void SpeakerItem::PlaySound() {
  Click();
  if (AvatarWindow* w = window.Get(); w && speaker) w->PlayIntro(*speaker);
}

void SpeakerItem::SelectSpeaker() {
  Click();
  if (AvatarWindow* w = window.Get(); w && speaker) w->SelectSpeaker(*speaker);
}

}  // namespace spacetd
