// FlockComposite.
#include "enemies/FlockComposite.h"

#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {
// The square of 1e-5 in single precision: below it a contribution counts as none.
constexpr float kZeroSqrLength = 9.99999944e-11f;
// Composites nest; a profile that names itself would otherwise load forever.
constexpr int kMaxNesting = 16;
// Counts the Load calls now in progress across all composites, since loading a child can re-enter
// Load on another one.
int nesting = 0;
}  // namespace

void FlockComposite::Initialize(engine::Transform& agent, FlockBehaviour& flockBehaviour) {
  for (FlockProfile* behaviour : behaviours) behaviour->Initialize(agent, flockBehaviour);
}

engine::Vector3 FlockComposite::CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                                         FlockBehaviour& flockBehaviour) {
  engine::Vector3 sum(0, 0, 0);
  for (size_t i = 0; i < behaviours.size(); ++i) {
    float weight = weights[i];
    engine::Vector3 move = behaviours[i]->CalcMove(agent, boids, flockBehaviour) * weight;
    float sqrLength = engine::Vec3::SqrMagnitude(move);
    if (sqrLength < kZeroSqrLength) continue;
    // The cap applies after scaling: at weight 3 a child vector of length 2 becomes 6 and is cut
    // to 3, while one of length 0.5 becomes 1.5 and passes unchanged.
    if (sqrLength > weight * weight) move = engine::Vec3::Normalized(move) * weight;
    sum += move;
  }
  return sum;
}

void FlockComposite::Load(const engine::JsonReader& reader) {
  struct Depth {
    Depth() { ++nesting; }
    // The destructor lowers the count on every way out of Load, an exception included.
    ~Depth() { --nesting; }
  } depth;
  if (nesting > kMaxNesting) reader.Fail("behaviours", "profiles nest too deep (does one contain itself?)");
  // behaviours holds raw pointers into owned_, so the two lists are cleared together.
  behaviours.clear();
  owned_.clear();
  for (const engine::JsonReader& entry : reader.Array("behaviours")) {
    if (entry.Json().is_string()) {
      std::string path = entry.AsString();
      FlockProfile* shared = engine::Resources::Load<FlockProfile>(path);
      if (!shared) entry.Fail("no flock profile \"" + path + "\"");
      behaviours.push_back(shared);
      continue;
    }
    owned_.push_back(engine::AssetRegistry::Build<FlockProfile>(entry));
    // Growing owned_ moves the unique_ptrs but not the profiles, so this pointer stays valid.
    behaviours.push_back(owned_.back().get());
  }
  weights = reader.Floats("weights");
  // CalcMove indexes weights by behaviour without a bounds check; surplus weights are accepted and
  // ignored.
  if (weights.size() < behaviours.size()) reader.Fail("weights", "needs one weight per behaviour");
}

}  // namespace spacetd
