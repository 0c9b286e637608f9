// WeaponCommands.
#include "scenes/WeaponCommands.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/CursorProfile.h"
#include "core/CursorUI.h"
#include "core/ObjectCursor.h"
#include "rounds/PlayerController.h"
#include "core/SmartCamera.h"
#include "core/TargetDummy.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "host/ScriptRunner.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/Resources.h"

namespace spacetd {

namespace {

// Script commands that set up and inspect a battle scene: one puts a turret in a slot, one flies a
// target past, and others steer the aim or print state. Each handler reads its words from the
// script line, acts on the scene's shared objects, and returns false with an error text when a
// value or an object is missing. The handlers index the arguments without checking how many there
// are, so they depend on the counts given in RegisterWeaponCommands. What the aim handlers change
// and report is shared through SmartCamera and PlayerController.
bool Parse(const std::string& text, double low, double high, float& out, std::string& error) {
  double value = 0;
  if (!ScriptRunner::ParseNumber(text, low, high, false, value, error)) return false;
  out = static_cast<float>(value);
  return true;
}

// mount <slot 1-3> <turret name>: the catalogue's turret, mounted and selected.
bool Mount(const ScriptLine& line, ScriptContext&, std::string& error) {
  double slot = 0;
  if (!ScriptRunner::ParseNumber(line.args[0], 1, PlayerController::kSlotCount, true, slot, error)) return false;
  PlayerController* hub = PlayerController::instance();
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  // The comma expression stores the message and then yields false, so a failure fits in one
  // return; the other handlers use the same form.
  if (!hub || !catalogue) return error = "the scene has no scene hub or turret catalogue", false;
  UpgradeTurret* turret = catalogue->GetTurretByName(line.args[1]);
  if (!turret) return error = "no turret \"" + line.args[1] + "\" in the catalogue", false;
  // Scripts count slots from 1 and the controller from 0, so "mount 1" fills index 0; the range
  // check above keeps the index below kSlotCount.
  hub->MountTurret(static_cast<int>(slot) - 1, turret);
  return true;
}

// crosser <name> <x y z> <vx vy vz>: a marked enemy flying straight at a constant velocity.
bool Crosser(const ScriptLine& line, ScriptContext&, std::string& error) {
  // The first three numbers are the position and the last three the velocity; argument 0 is the
  // name, hence the shift by one.
  float v[6];
  for (int i = 0; i < 6; ++i)
    if (!Parse(line.args[static_cast<size_t>(i) + 1], -1e4, 1e4, v[i], error)) return false;
  engine::GameObject* ship = engine::GameObject::Create(line.args[0]);
  // The object stays inactive while it is assembled, so it goes live with its tag, collider,
  // velocity and health already set.
  ship->SetActive(false);
  ship->SetTag(TargetDummy::kTag);
  ship->SetLayer(TargetDummy::kLayer);
  ship->transform().SetPositionAndRotation({v[0], v[1], v[2]}, engine::Quat::LookRotation({v[3], v[4], v[5]}));
  ship->AddComponent<engine::SphereCollider>()->SetRadius(2);
  auto* body = ship->AddComponent<engine::Rigidbody>();
  // With neither gravity nor drag the velocity stays as given, which keeps the target's future
  // path a straight line.
  body->useGravity = false;
  body->drag = 0;
  body->mass = 1000;  // blasts barely move it
  body->velocity = {v[3], v[4], v[5]};
  auto* health = ship->AddComponent<ZHealth>();
  health->maxHealth = 1500;  // a ring that visibly empties, and a ship that outlives a short test
  health->destroyOnDeath = false;
  if (engine::GameObject* model = engine::ModelLibrary::Build("Fighter", ship)) model->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
  ship->AddComponent<ObjectCursor>()->profile = engine::Resources::TryLoad<CursorProfile>("Cursors/Enemy");
  ship->SetActive(true);
  return true;
}

// lead on|off: whether the aim may capture lead markers.
bool Lead(const ScriptLine& line, ScriptContext&, std::string& error) {
  if (line.args[0] != "on" && line.args[0] != "off") return error = "usage: lead on|off", false;
  // This is a static switch, so it outlasts the command and holds until something sets it again.
  SmartCamera::aimPredict = line.args[0] == "on";
  return true;
}

// Prints the captured ship id and the name of the object that owns the aimed marker, or "none"
// when the marker or its owner is absent.
bool Aim(const ScriptLine&, ScriptContext& context, std::string&) {
  PredictCursorUI* marker = PlayerController::aimCursor.Get();
  engine::Transform* owner = marker ? marker->owner.Get() : nullptr;
  context.Out() << "aim: ship id " << SmartCamera::aimShipId << ", marker "
                << (owner ? "of " + owner->gameObject()->name : std::string("none")) << "\n";
  return true;
}

// aimmarker <object> <seconds>: keeps the aim cursor on the object's lead marker, as a player
// would hold it there.
bool AimMarker(const ScriptLine& line, ScriptContext& context, std::string& error) {
  float seconds = 0;
  if (!Parse(line.args[1], 0, 600, seconds, error)) return false;
  engine::GameObject* object = engine::GameObject::Find(line.args[0]);
  ObjectCursor* cursor = object ? object->GetComponent<ObjectCursor>() : nullptr;
  if (!cursor) return error = "no marked object \"" + line.args[0] + "\"", false;
  SmartCamera* aim = SmartCamera::Instance();
  if (!aim) return error = "the scene has no aim camera", false;
  // The target can be destroyed while the frames below run, so it is held by a Ref and looked up
  // again on each pass instead of keeping the raw pointer.
  engine::Ref<ObjectCursor> held = cursor;
  // Time is counted as 60 frames a second: 0.5 becomes 30 frames, and 0 still runs one.
  int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) {
    ObjectCursor* c = held.Get();
    PredictCursorUI* marker = c ? c->cursorPredict.Get() : nullptr;
    // While the marker is missing or off screen the cursor is left where it was, but the frames
    // still pass, so the command's length does not change.
    if (marker && c->OnScreen()) {
      engine::Vector3 at = marker->transform()->position();
      aim->PlaceCursor({at.x, at.y});
    }
    context.RunFrames(1);
  }
  return true;
}

// Prints the health lost, not the health left: a crosser with 1380 of its 1500 prints 120.
bool Health(const ScriptLine& line, ScriptContext& context, std::string& error) {
  engine::GameObject* object = engine::GameObject::Find(line.args[0]);
  ZHealth* health = object ? object->GetComponent<ZHealth>() : nullptr;
  if (!health) return error = "no combatant \"" + line.args[0] + "\"", false;
  context.Out() << "health: " << line.args[0] << " lost " << health->MaxHealth() - health->CurrentHealth() << "\n";
  return true;
}

}  // namespace

// The two leading numbers match what each handler reads, for example 7 for crosser: a name and six
// coordinates. Change them together with the handler's indexing.
void RegisterWeaponCommands() {
  ScriptRunner::Register("mount", {2, 2, "mount <slot 1-3> <turret>", Mount, {}});
  ScriptRunner::Register("crosser", {7, 7, "crosser <name> <x> <y> <z> <vx> <vy> <vz>", Crosser, {}});
  ScriptRunner::Register("lead", {1, 1, "lead on|off", Lead, {}});
  ScriptRunner::Register("aim", {0, 0, "aim", Aim, {}});
  ScriptRunner::Register("aimmarker", {2, 2, "aimmarker <object> <seconds>", AimMarker, {}});
  ScriptRunner::Register("health", {1, 1, "health <object>", Health, {}});
}

}  // namespace spacetd
