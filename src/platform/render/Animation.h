// Animation: plays named clips on its object and descendants, one at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/AnimationClip.h"

namespace engine {

/// One clip's playback on one Animation.
struct AnimationState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float time = 0.0f;  ///< seconds since the clip started (not wrapped)
  float speed = 1.0f;
  EWrapMode wrapMode = EWrapMode::Once;
  bool enabled = false;  ///< playing
  float length() const { return clip ? clip->length() : 0.0f; }
  float normalizedTime() const { return length() > 0 ? time / length() : 0.0f; }
};

/// Clips advance once a frame in the render step by the frame's game time (time scale 0 holds
/// them) and write the pose before the frame is drawn. Play puts the pose at the clip's start at
/// once; a clip playing already starts over.
class Animation : public Component {
  ENGINE_COMPONENT(Animation)
 public:
  Animation() = default;
  /// A copy has the clips, with nothing playing.
  Animation(const Animation& other);
  ~Animation() override;

  /// Played when the object is enabled, if playAutomatically.
  std::shared_ptr<AnimationClip> clip;
  bool playAutomatically = true;

  /// Adds a clip under `name` (the clip's own name when empty), replacing one of that name.
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name = "");
  void RemoveClip(const std::string& name);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  /// The state of a clip, or null.
  AnimationState* GetState(const std::string& name);
  AnimationState* operator[](const std::string& name) { return GetState(name); }

  /// Plays the default clip; false without one.
  bool Play();
  /// Plays the named clip from its start and stops the others; false (and logged) when unknown.
  bool Play(const std::string& name);
  void Stop();
  void Stop(const std::string& name);
  /// Every clip back to its start, playing or not.
  void Rewind();
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  /// Writes the pose of the playing clip at its current time.
  void Sample();

  /// The render step's call: moves the playing clip on by `deltaTime` and writes the pose.
  void Advance(float deltaTime);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void SampleState(const AnimationState& state, float time);
  void EnsureDefaultState();

  std::vector<AnimationState> states_;
};

}  // namespace engine
