// FieldColor: the nebula colour cycle inside the asteroid field. The sky's fog, the scene fog and
// the main light drift through a list of nebula colours: a colour stays for a while, then blends
// into the next. Every peer draws the same colours and times from a generator seeded by the
// room name, and the master publishes the cycle's start time ("skyTime"), so a peer that joins
// later works the time line through to where the master stands and goes on in step with it.
// It sits on the field's violet nebula particles and restarts each time they are shown.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"

namespace engine {
class Light;
}

namespace spacetd {

class FieldColor : public engine::Component {
  ENGINE_COMPONENT(FieldColor)
 public:
  /// The current nebula colour.
  static inline engine::Color SkyboxColor{0.45f, 0.3f, 0.65f, 1};
  static constexpr const char* c_startTime = "skyTime";
  /// The room's name; the game's client unless a test gives its own.
  static inline std::function<std::string()> RoomName;

  engine::Color lightColor{1, 1, 1, 1};
  std::vector<engine::Color> nebulaColors;
  float minChangeTime = 15, maxChangeTime = 30;
  float minStayTime = 60, maxStayTime = 120;

  double startTime = 0;
  std::optional<engine::SeededRandom> random;
  engine::Color nextColor, prevColor;
  engine::Color prevLight, nextLight;
  engine::Ref<engine::Light> light;
  /// Blends finished since the cycle (re)started, for tests and prints.
  int blendsDone = 0;

  /// The sum of the low 8 bits of the name's character codes (0 for no name).
  static int Seed(const std::string& roomName);

  /// Sets the colours at blend fraction `f` (clamped to 0..1).
  void ApplyColors(float f);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  engine::Routine Cycle(float passed);
  engine::RoutineHandle cycle_{};
};

}  // namespace spacetd
