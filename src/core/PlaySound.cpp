// PlaySound.
#include "core/PlaySound.h"

#include "core/GameLog.h"

namespace spacetd {

// Plays queued voice clips one at a time through a single coroutine, Player, started when
// PlayQueue finds none running or OnEnable finds entries waiting. The flag playing_ guards against
// a second Player, which would pop the same queues. Clips and texts grow and shrink together, so
// their fronts belong to one entry.
void PlaySound::Awake() {
  clips.clear();
  texts.clear();
}

void PlaySound::OnEnable() {
  // A queue left over when the object was switched off goes on where it stood.
  if (!clips.empty() && !playing_) {
    playing_ = true;
    StartRoutine(Player());
  }
}

void PlaySound::OnDisable() { playing_ = false; }

void PlaySound::PlayQueue(std::shared_ptr<engine::AudioClip> clip, std::optional<std::string> text) {
  clips.push_back(std::move(clip));
  texts.push_back(std::move(text));
  if (!playing_ && gameObject()->activeInHierarchy()) {
    playing_ = true;
    StartRoutine(Player());
  }
}

void PlaySound::Play(const std::shared_ptr<engine::AudioClip>& clip) {
  engine::AudioSource* player = source.Get();
  if (clip && player && player->isActiveAndEnabled()) player->PlayOneShot(clip);
}

engine::Routine PlaySound::Player() {
  while (!clips.empty()) {
    if (radioStart) {
      Play(radioStart);
      co_await engine::Wait::Seconds(radioStart->length());
    }
    std::shared_ptr<engine::AudioClip> clip = clips.front();
    Play(clip);
    if (texts.front())
      if (GameLog* feed = GameLog::GetInstance()) feed->LogCaptain(*texts.front());
    co_await engine::Wait::Seconds((clip ? clip->length() : 0.0f) + queueDelay);
    // Entries leave only after the wait, so one cut short by switching off is still in front and
    // plays again from its start.
    clips.pop_front();
    texts.pop_front();
  }
  playing_ = false;
}

}  // namespace spacetd
