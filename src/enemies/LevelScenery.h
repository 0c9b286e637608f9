// LevelScenery: the space around a battle, set per level from the "Scenery" assets (LevelNN, else
// Default): a star field that follows the main camera, and lightning flashes in the sky. The sky's
// nebula itself comes with each level's skybox material. A damaged level file shows the default
// scenery, a damaged default file the built-in settings.
#pragma once
#include "enemies/IonLighting.h"
#include "enemies/StarField.h"
#include "platform/engine/GameObject.h"

namespace engine {
class JsonReader;
}

namespace spacetd {

class LevelScenery : public engine::Component {
  ENGINE_COMPONENT(LevelScenery)
 public:
  /// The level whose settings are shown; -1 before the first.
  int shownLevel() const { return shownLevel_; }
  StarField* stars() const { return stars_.Get(); }
  IonLighting* lightning() const { return lightning_.Get(); }

  /// The most stars a field may hold.
  static constexpr int kMaxStars = 20000;

  /// Applies the settings of level `index` (0-based).
  void Apply(int index);

  void Start() override;
  void Update() override;

 private:
  void Apply(const engine::JsonReader& settings);

  int shownLevel_ = -1;
  engine::Ref<StarField> stars_;
  engine::Ref<IonLighting> lightning_;
};

}  // namespace spacetd
