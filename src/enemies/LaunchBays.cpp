// LaunchBays.
#include "enemies/LaunchBays.h"

#include <memory>

#include "enemies/BarrelBayAnimation.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/Animation.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

namespace {

// Assembles one bay per gun as child objects, a pair of doors and a round, and hands them to a
// BarrelBayAnimation. The settings are read and both door clips made before the loop, so the bays
// share them. The clips address the doors by child name, which is why the names in the slide and
// in the loop must match. Doors start in the open position.
nlohmann::json PartsOf(const engine::JsonReader& reader, const std::string& field) {
  if (!reader.Has(field)) return nlohmann::json::array();
  const nlohmann::json& parts = reader.Json().at(field);
  if (!parts.is_array()) reader.Fail(field, "needs a list of model parts");
  return parts;
}

void AddModel(const std::string& name, const nlohmann::json& parts, engine::GameObject* parent) {
  // An empty part list or a refused registration leaves the parent without a model; the bay is
  // still built.
  if (parts.empty() || !engine::ModelLibrary::Register(name, nlohmann::json{{"parts", parts}})) return;
  engine::ModelLibrary::Build(name, parent);
}

/// The doors sliding from one x to the other: the left door on the -x side, the right mirrored.
std::shared_ptr<engine::AnimationClip> Slide(const std::string& name, float from, float to, float time) {
  auto clip = std::make_shared<engine::AnimationClip>(name);
  // Negating both ends mirrors the left door: closed 0.1 and travel 0.2 open it from -0.1 to -0.3
  // while the right goes from 0.1 to 0.3.
  clip->SetCurve("Door Left", engine::EAnimatedProperty::LocalPositionX, engine::AnimationCurve::Linear(0, -from, time, -to));
  clip->SetCurve("Door Right", engine::EAnimatedProperty::LocalPositionX, engine::AnimationCurve::Linear(0, from, time, to));
  return clip;
}

}  // namespace

void BuildLaunchBays(engine::GameObject& root, const nlohmann::json& bays, const std::vector<engine::GameObject*>& guns,
                     const std::string& prefix) {
  engine::JsonReader reader(bays, root.name + ".json", "model.bays");
  const float timeToOpen = reader.Float("timeToOpen", 2);
  const float mouth = reader.Float("mouth", 1);
  const float closed = reader.Float("closed", 0.1f);
  const float travel = reader.Float("travel", 0.2f);
  const float doorTime = reader.Float("doorTime", 0.2f);
  // Written as a negated test so that NaN is refused along with zero and negative times; the clips
  // need two distinct key times.
  if (!(doorTime > 0)) reader.Fail("doorTime", "must be above 0 seconds");
  const nlohmann::json door = PartsOf(reader, "door");
  const nlohmann::json ammo = PartsOf(reader, "ammo");
  const std::string openSound = reader.String("openSound", "");
  const std::string closeSound = reader.String("closeSound", "");
  const auto open = Slide("open", closed, closed + travel, doorTime);
  const auto shut = Slide("close", closed + travel, closed, doorTime);
  for (size_t i = 0; i < guns.size(); ++i) {
    engine::GameObject* bay = engine::GameObject::Create("Bay " + std::to_string(i), guns[i]);
    bay->transform().SetLocalPosition({0, 0, mouth});
    for (const char* side : {"Door Left", "Door Right"}) {
      engine::GameObject* leaf = engine::GameObject::Create(side, bay);
      // Index 5 is the first letter after "Door ", so L picks the negative side. The offset equals
      // the end of the open clip.
      leaf->transform().SetLocalPosition({side[5] == 'L' ? -(closed + travel) : closed + travel, 0, 0});
      AddModel(prefix + "BayDoor", door, leaf);
    }
    engine::GameObject* round = engine::GameObject::Create("Ammo", bay);
    AddModel(prefix + "BayAmmo", ammo, round);
    auto* clips = bay->AddComponent<engine::Animation>();
    // Keeps the doors where they were placed until a clip is played.
    clips->playAutomatically = false;
    clips->AddClip(open, "open");
    clips->AddClip(shut, "close");
    auto* animation = bay->AddComponent<BarrelBayAnimation>();
    animation->barrelIndex = static_cast<int>(i);
    animation->animationBay = clips;
    animation->ammoObject = round;
    animation->timeToOpen = timeToOpen;
    if (!openSound.empty()) animation->openSound = engine::SoundLibrary::Get(openSound);
    if (!closeSound.empty()) animation->closeSound = engine::SoundLibrary::Get(closeSound);
  }
}

}  // namespace spacetd
