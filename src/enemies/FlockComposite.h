// FlockComposite: the sum of other profiles, each scaled by its weight and capped at it.
//
//   {"type": "FlockComposite", "behaviours": ["Flocks/Avoid", {"type": "FlockAlignment"}], "weights": [3, 1]}
//
// A behaviour is the path of another profile asset or a profile written in place.
#pragma once
#include <memory>

#include "enemies/FlockProfile.h"

namespace spacetd {

class FlockComposite : public FlockProfile {
 public:
  std::vector<FlockProfile*> behaviours;
  std::vector<float> weights;

  void Initialize(engine::Transform& agent, FlockBehaviour& flockBehaviour) override;
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& flockBehaviour) override;
  void Load(const engine::JsonReader& reader) override;

 private:
  std::vector<std::unique_ptr<FlockProfile>> owned_;  // the behaviours written in place
};

}  // namespace spacetd
