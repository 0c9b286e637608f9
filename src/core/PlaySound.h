// PlaySound: the radio queue. Voice clips play one after another, each introduced by a radio
// click; a clip with a text writes it to the event feed as a captain's line as it starts. After
// each clip the queue pauses for `queueDelay` seconds before the next click.
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace spacetd {

class PlaySound : public engine::Component {
  ENGINE_COMPONENT(PlaySound)
 public:
  /// The click before every clip (none: no click, no wait for it).
  std::shared_ptr<engine::AudioClip> radioStart;
  engine::Ref<engine::AudioSource> source;
  float queueDelay = 1;
  /// The two queues, side by side: the clip and its feed text (none: no feed line). A clip may be
  /// none: its text is still written and it lasts no time.
  std::deque<std::shared_ptr<engine::AudioClip>> clips;
  std::deque<std::optional<std::string>> texts;

  void PlayQueue(std::shared_ptr<engine::AudioClip> clip, std::optional<std::string> text);
  bool IsPlaying() const { return playing_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Player();
  void Play(const std::shared_ptr<engine::AudioClip>& clip);
  bool playing_ = false;
};

}  // namespace spacetd
