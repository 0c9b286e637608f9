// FlockUpAngle.
#include "enemies/FlockUpAngle.h"

#include <cmath>

#include "core/SharedShip.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// "curveUp": [[angle, factor], ...] or [[angle, factor, inTangent, outTangent], ...].
void FlockUpAngle::Load(const engine::JsonReader& reader) {
  std::vector<engine::Keyframe> keys;
  for (const engine::JsonReader& key : reader.Array("curveUp")) {
    const nlohmann::json& numbers = key.Json();
    std::vector<float> values;
    if (numbers.is_array())
      for (const nlohmann::json& number : numbers)
        if (number.is_number()) values.push_back(number.get<float>());
    // Entries that are not numbers were skipped above, so the sizes are compared as well: [0, "x",
    // 1] leaves two values from three entries and is refused.
    if ((values.size() != 2 && values.size() != 4) || values.size() != numbers.size())
      key.Fail("a key is [angle, factor] or [angle, factor, in, out]");
    // A key given without tangents gets zero slopes, so the curve is level there.
    engine::Keyframe frame{values[0], values[1], 0, 0};
    if (values.size() == 4) {
      frame.inTangent = values[2];
      frame.outTangent = values[3];
    }
    keys.push_back(frame);
  }
  curveUp = engine::AnimationCurve(std::move(keys));
}

engine::Vector3 FlockUpAngle::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>&,
                                       FlockBehaviour&) {
  SharedShip* shared = SharedShip::Instance();
  if (!shared) return engine::Vector3(0, 0, 0);
  engine::Vector3 d = engine::Vec3::Normalized(shared->transform()->position() - agent.position());
  // Dropping z after normalising can leave d shorter than 1, so its length has to be divided out
  // below.
  d.z = 0;
  engine::Vector3 up = shared->transform()->up();
  float magnitude = std::sqrt(engine::Vec3::SqrMagnitude(d) * engine::Vec3::SqrMagnitude(up));
  float angle = 0;
  // An agent straight in front or behind along z leaves d at zero and keeps angle 0. The clamp
  // stops rounding from taking the cosine past 1, where acos gives NaN.
  if (magnitude >= 1e-15f)
    angle = std::acos(engine::Mathf::Clamp(engine::Vec3::Dot(d, up) / magnitude, -1.0f, 1.0f)) * engine::Mathf::Rad2Deg;
  // With up along y, an agent directly below the ship reads 0 degrees, one level with it 90 and
  // one directly above 180.
  return up * curveUp.Evaluate(angle);
}

}  // namespace spacetd
