// TurretSpot: mounting turrets and keeping each one with its priorities and its bot.
#include "campaign2/TurretSpot.h"

#include "campaign2/BotPriority.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/ShipModule.h"
#include "campaign2/SmartBot.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "core/ZPoolerObjects.h"
#include "core/PlayerStats.h"
#include "platform/physics/Collider.h"

namespace spacetd {

// Mounts, moves and removes the turrets of ship spots, shows the edit-mode markers and places
// dummy turrets for previews. A mounted turret is a child of its spot, and `turret` refers to it.
// Mounting copies a catalogue turret, sets it up and ends in Ready, which gives it statistics,
// priorities and one bot; moving re-parents the same object and renews only the bot. Selection
// runs through the static OnSelect event: enabled spots listen to it, and those with a marker swap
// it to match.
engine::Event<TurretSpot*> TurretSpot::OnSelect;

namespace {

// The bot stores the module found above the spot at this moment, so a turret that changes spots
// needs a new bot.
void AddBot(UpgradeTurret& turret, TurretSpot& spot) {
  auto* bot = turret.gameObject()->AddComponent<SmartBot>();
  bot->turret = &turret;
  bot->module = spot.GetComponentInParent<ShipModule>(true);
}

}  // namespace

TurretState2Ptr TurretSpot::RecordOf(UpgradeTurret& turret) {
  auto record = std::make_shared<TurretState2>();
  turret.SaveDataToState(*record);
  record->isEnabled = true;
  BotPriority* priority = turret.GetComponent<BotPriority>();
  // A turret without the component is recorded with the order 7 down to 1, so the record still
  // carries a list.
  record->priorities = priority ? priority->GetPriorityList() : std::vector<int>{7, 6, 5, 4, 3, 2, 1};
  return record;
}

void TurretSpot::Init(ModuleController* owner) {
  controller = owner;
  // This is the spot's home position. SetOffset, ResetOffset and OriginalPosition all work from
  // it, so Init has to run while the spot stands in its proper place.
  localPosition = transform()->localPosition();
  turret = nullptr;
  // Only direct children are looked at, and the first one with an UpgradeTurret wins.
  for (int i = 0; i < transform()->childCount(); ++i) {
    if (auto* found = transform()->GetChild(i)->gameObject()->GetComponent<UpgradeTurret>()) {
      turret = found;
      break;
    }
  }
  if (UpgradeTurret* own = turret.Get()) {
    own->Init();
    own->ApplyAll();
    Ready(*own);
  }
}

// What every turret on a spot gets: the campaign's statistics, priorities and one bot.
void TurretSpot::Ready(UpgradeTurret& mounted) {
  if (ZTurretSystem* tracking = mounted.TurretSystem()) tracking->track = TTrack::net;
  if (ZWeapon* weapon = mounted.Weapon()) {
    if (Campaign2* campaign = Campaign2::Instance()) weapon->playerStats = campaign->SharedPlayerStats();
  }
  // Priorities already on the turret are kept; the defaults go only to a component added here.
  BotPriority* priority = mounted.GetComponent<BotPriority>();
  if (!priority) {
    priority = mounted.gameObject()->AddComponent<BotPriority>();
    priority->SetDefaultValues();
  }
  // A bot that came with the turret may belong to another module. The old ones are removed at
  // once, before the new one is added, so that a single bot remains.
  for (SmartBot* old : mounted.GetComponents<SmartBot>()) engine::DestroyImmediate(old);
  AddBot(mounted, *this);
}

UpgradeTurret* TurretSpot::MountTurret(const UpgradeTurret& catalogueTurret) {
  // The old turret is lost here, so a caller who wants to keep it must take its RecordOf first.
  if (turret) DestroyTurret();
  engine::GameObject* copy = engine::Instantiate(catalogueTurret.gameObject(), transform(), false);
  copy->name = catalogueTurret.gameObject()->name;
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  auto* mounted = copy->GetComponent<UpgradeTurret>();
  turret = mounted;
  mounted->Init();
  mounted->ApplyAll();
  if (PowerWidget* power = PowerWidget::Instance())
    if (ZWeapon* weapon = mounted->Weapon()) weapon->DamageFactor = power->DamageFactor;
  // The catalogue turret may be inactive, and then its copy is too. It is switched on only after
  // its set-up and damage factor are in place.
  if (!copy->activeSelf()) copy->SetActive(true);
  Ready(*mounted);
  return mounted;
}

// The plain mount goes first because its Ready call makes sure there is a BotPriority for the
// saved list to go to. A state without priorities leaves the turret's own in place.
UpgradeTurret* TurretSpot::MountTurret(const UpgradeTurret& catalogueTurret, const TurretState2& state) {
  UpgradeTurret* mounted = MountTurret(catalogueTurret);
  mounted->LoadDataFromState(state);
  if (state.priorities)
    if (BotPriority* priority = mounted->GetComponent<BotPriority>()) priority->SetPriority(*state.priorities);
  return mounted;
}

// [SECTION] Markers and dragging

void TurretSpot::OnEnable() { OnSelect.Subscribe([this](TurretSpot* spot) { OnSelected(spot); }, this); }

void TurretSpot::OnDisable() { OnSelect.UnsubscribeOwner(this); }

// Only spots that show a marker react, so only those of the current edit mode.
void TurretSpot::OnSelected(TurretSpot* spot) {
  if (!selectable) return;
  // Deselect sends null, which matches no spot, so each marked spot goes back to the selectable
  // marker.
  if (spot == this)
    ShowSelected();
  else
    ShowSelectable();
}

void TurretSpot::ShowMarker(bool selected) {
  // A marker of the other kind is put away first; one of the right kind stays, and the check two
  // lines down ends the call.
  if (selectable && isSelected != selected) ClearSelectable();
  isSelected = selected;
  if (selectable) return;
  ModuleController* owner = controller.Get();
  ZPoolerObjects* pool = owner ? (selected ? owner->SelectedPool() : owner->SelectPool()) : nullptr;
  engine::GameObject* marker = pool ? pool->GetPooledObject() : nullptr;
  if (!marker) return;
  marker->transform().SetParent(transform(), false);
  marker->transform().SetLocalPosition({0, 0, 0});
  marker->SetActive(true);
  selectable = marker;
  if (auto* sphere = marker->GetComponent<engine::SphereCollider>()) {
    collider = sphere;
    // SetInteractable may have switched this sphere off during earlier use, so it is switched on
    // again for each showing.
    sphere->SetEnabled(true);
  }
}

void TurretSpot::ClearSelectable() {
  if (engine::GameObject* marker = selectable.Get()) {
    // The marker came from a pool, so it is hidden and detached rather than destroyed.
    marker->SetActive(false);
    marker->transform().SetParent(nullptr, false);
  }
  selectable = nullptr;
  collider = nullptr;
}

void TurretSpot::ShowEdit(bool show, bool showEmpty) {
  ClearSelectable();
  if (!show) return;
  // ShowSelectable resets this too, but a spot that gets no marker would otherwise keep the old
  // value.
  isSelected = false;
  if (turret || showEmpty) ShowSelectable();
}

void TurretSpot::SetOffset(const engine::Vector3& value, bool withCollider) {
  engine::Transform* parent = transform()->parent();
  engine::Vector3 local = parent ? parent->InverseTransformPoint(value) : value;
  transform()->SetLocalPosition(local);
  // The sphere's centre is shifted back by as much as the spot has moved. With nothing rotated or
  // scaled, a spot with its home at x = 2 dragged to x = 5 gets a centre of -3, so the sphere
  // still lies at 2.
  if (!withCollider)
    if (engine::SphereCollider* sphere = collider.Get()) sphere->SetCenter(localPosition - local);
}

void TurretSpot::ResetOffset() {
  transform()->SetLocalPosition(localPosition);
  if (engine::SphereCollider* sphere = collider.Get()) sphere->SetCenter({0, 0, 0});
}

engine::Vector3 TurretSpot::OriginalPosition() const {
  engine::Transform* parent = transform()->parent();
  return (parent ? parent->position() : engine::Vector3(0, 0, 0)) + localPosition;
}

// A spot without a marker, or whose marker has no sphere, counts as not interactable.
bool TurretSpot::Interactable() const {
  engine::SphereCollider* sphere = collider.Get();
  return sphere && sphere->enabled();
}

void TurretSpot::SetInteractable(bool value) {
  if (engine::SphereCollider* sphere = collider.Get()) sphere->SetEnabled(value);
}

// [SECTION] Removing

void TurretSpot::PlaceDemoTurret() {
  // Clearing first keeps repeated calls from stacking dummies, and leaves the spot bare if no
  // prefab is found.
  ClearDemo();
  TurretTypes* types = TurretTypes::Instance();
  engine::GameObject* source = types ? types->GetPrefab(prefabType) : nullptr;
  if (!source) return;
  engine::GameObject* copy = engine::Instantiate(source, transform(), false);
  copy->transform().SetLocalPosition({0, 0, 0});
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  copy->SetActive(true);
  // The dummy is kept in `demo`, not `turret`, and does not go through Ready, so it gets no bot or
  // priorities here.
  demo = copy;
}

void TurretSpot::ClearDemo() {
  if (engine::GameObject* own = demo.Get()) engine::Destroy(own);
  demo = nullptr;
}

engine::GameObject* TurretTypes::GetPrefab(ETurretPrefab type) const {
  switch (type) {
    case ETurretPrefab::Medium: return mediumType.Get();
    case ETurretPrefab::Small: return smallType.Get();
    default: return largeType.Get();
  }
}

void TurretTypes::Awake() {
  // The first component to wake stays the instance; a later one destroys itself.
  if (instance_.Get() && instance_.Get() != this) {
    engine::Destroy(this);
    return;
  }
  instance_ = this;
}

void TurretTypes::OnDestroy() {
  // Only the current instance clears the reference, so the end of a surplus component leaves the
  // first one registered.
  if (instance_.Get() == this) instance_ = nullptr;
}

void TurretSpot::DestroyTurret() {
  UpgradeTurret* own = turret.Get();
  if (!own) return;
  own->EnableTurret(false);
  engine::Destroy(own->gameObject());
  // Cleared here so that the spot counts as empty straight away.
  turret = nullptr;
}

// Both turrets are read before any move, because MoveTurret overwrites the target's `turret`. The
// last two lines then set the final owners. If this spot holds A and the other is empty, A goes
// across and this spot ends with null, so a swap also serves as a plain move.
void TurretSpot::SwapWith(TurretSpot& anotherSpot) {
  UpgradeTurret* mine = turret.Get();
  UpgradeTurret* theirs = anotherSpot.turret.Get();
  if (mine) MoveTurret(*mine, anotherSpot);
  if (theirs) anotherSpot.MoveTurret(*theirs, *this);
  turret = theirs;
  anotherSpot.turret = mine;
}

// Priorities travel with the turret as its component, while the bot is replaced to match the
// target's module. The spot left behind is not updated here: the caller must reset its `turret`,
// as SwapWith does.
void TurretSpot::MoveTurret(UpgradeTurret& movedTurret, TurretSpot& targetSpot) {
  movedTurret.EnableTurret(false);
  for (SmartBot* bot : movedTurret.GetComponents<SmartBot>()) engine::DestroyImmediate(bot);
  movedTurret.transform()->SetParent(targetSpot.transform(), false);
  movedTurret.transform()->SetLocalPosition({0, 0, 0});
  movedTurret.transform()->SetLocalRotation(engine::Quat::Identity);
  targetSpot.turret = &movedTurret;
  AddBot(movedTurret, targetSpot);
}

}  // namespace spacetd
