// ScriptableBotAction and the three bot actions.
#include "multiplayer/ScriptableBotAction.h"

#include <algorithm>
#include <map>

#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/Network.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

// Builds a computer bot's actions from asset entries and carries out their decisions. FromJson
// picks the class and Load fills it; Init then ties the action to its bot and sets the first check
// time. Check rolls against the configured chances and asks the bot to start the action. Once it
// is current, IsFinished returns false while it waits for money or has more to do, and true when
// it is done or can no longer proceed. Costs are deducted in IsFinished, not in Check, so the
// state may have changed in between and is tested again there.
engine::AnimationCurve ScriptableBotAction::ReadCurve(const engine::JsonReader& reader, const std::string& field) {
  std::vector<engine::Keyframe> keys;
  for (const engine::JsonReader& key : reader.Array(field)) {
    const nlohmann::json& k = key.Json();
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) key.Fail("a key is [time, value]");
    engine::Keyframe frame;
    frame.time = k[0].get<float>();
    frame.value = k[1].get<float>();
    keys.push_back(frame);
  }
  return engine::AnimationCurve(keys);
}

namespace {

// Null when there is no hub or its station reference is empty, so callers test the result.
Station* MatchStation() {
  LobbyManager* hub = LobbyManager::Instance();
  return hub ? hub->station.Get() : nullptr;
}

}  // namespace

// [SECTION] Base

void ScriptableBotAction::Init(IneBot& bot) {
  // A plain pointer is kept, so the bot must outlive its actions.
  ineBot = &bot;
  // With a delay of 12, the first check falls somewhere in the next 12 seconds, which spreads the
  // checks of actions that start together.
  readyAt = engine::Time::time() + engine::Random::Range(0.0f, actionTimeDelay);
}

// The derived versions call this first, so the delay restarts even when they return early.
// Otherwise IsReadyToCheck would stay true.
void ScriptableBotAction::Check() { readyAt = engine::Time::time() + actionTimeDelay; }

bool ScriptableBotAction::IsReadyToCheck() const { return engine::Time::time() >= readyAt; }

void ScriptableBotAction::Load(const engine::JsonReader& reader) {
  actionTimeDelay = reader.Float("actionTimeDelay", actionTimeDelay);
  // Written as a negated comparison so that NaN is refused too.
  if (!(actionTimeDelay > 0)) reader.Fail("actionTimeDelay", "must be above 0");
}

namespace {
std::map<std::string, std::function<std::unique_ptr<ScriptableBotAction>()>>& OtherKinds() {
  // Created on first use, so a kind can be registered during static initialisation whatever the
  // order of the source files.
  static std::map<std::string, std::function<std::unique_ptr<ScriptableBotAction>()>> kinds;
  return kinds;
}
}  // namespace

void ScriptableBotAction::RegisterKind(const std::string& kind, std::function<std::unique_ptr<ScriptableBotAction>()> make) {
  // Registering a kind again replaces its maker. The three built-in names are compared first in
  // FromJson, so an entry under one of them is not used.
  OtherKinds()[kind] = std::move(make);
}

std::unique_ptr<ScriptableBotAction> ScriptableBotAction::FromJson(const engine::JsonReader& reader) {
  const std::string kind = reader.RequiredString("type");
  std::unique_ptr<ScriptableBotAction> action;
  if (kind == "ActionBuyTurret") action = std::make_unique<ActionBuyTurret>();
  else if (kind == "ActionStationUpgrade") action = std::make_unique<ActionStationUpgrade>();
  else if (kind == "ActionTurretUpgrade") action = std::make_unique<ActionTurretUpgrade>();
  else if (auto it = OtherKinds().find(kind); it != OtherKinds().end() && it->second) action = it->second();
  // Reached for an unknown name, and also when a registered maker is empty or returns null.
  if (!action) reader.Fail("type", "names no bot action \"" + kind + "\"");
  action->Load(reader);
  return action;
}

// [SECTION] Buying a better turret

void ActionBuyTurret::Load(const engine::JsonReader& reader) {
  ScriptableBotAction::Load(reader);
  chanceToBuy = ReadCurve(reader, "chanceToBuy");
  for (const engine::JsonReader& tier : reader.Array("tiers")) {
    std::vector<std::string> names;
    if (!tier.Json().is_array()) tier.Fail("a tier is a list of turret names");
    for (const auto& name : tier.Json()) {
      if (!name.is_string()) tier.Fail("a tier is a list of turret names");
      names.push_back(name.get<std::string>());
    }
    // Tiers are appended and their order is the buying order, so Load expects a fresh action.
    tierList.push_back(std::move(names));
  }
}

void ActionBuyTurret::ChooseTurret(int tier) {
  // An unknown or empty tier leaves the earlier choice in place.
  if (tier < 0 || tier >= static_cast<int>(tierList.size()) || tierList[static_cast<size_t>(tier)].empty()) return;
  const auto& names = tierList[static_cast<size_t>(tier)];
  turret = names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
  // MountTurret needs a catalogue index while the tiers hold names, so the name is looked up here.
  // The index stays 0 if nothing matches.
  buyTurretIndex = 0;
  if (TurretLibrary* catalogue = TurretLibrary::Instance())
    for (size_t i = 0; i < catalogue->turretList.size(); ++i)
      if (catalogue->turretList[i] && catalogue->turretList[i]->gameObject()->name == turret) buyTurretIndex = static_cast<int>(i);
}

void ActionBuyTurret::Init(IneBot& bot) {
  ScriptableBotAction::Init(bot);
  currentTier = 0;
  ChooseTurret(0);
}

void ActionBuyTurret::Check() {
  ScriptableBotAction::Check();
  UpgradeTurret* current = ineBot ? ineBot->CurrentTurret.Get() : nullptr;
  // A bot without a turret counts as fully upgraded. With the keys [0, 0] and [1, 1], an untouched
  // turret gives chance 0 and a complete one gives 1.
  chance = chanceToBuy.Evaluate(current ? current->UpgradesComplete() : 1.0f);
  // The zero test is needed because the roll below uses <= and could itself be 0.
  if (chance <= 0 || currentTier >= static_cast<int>(tierList.size()) || tierList[static_cast<size_t>(currentTier)].empty())
    return;
  // The bot is asked only after the roll succeeds, and a new turret is picked only if it accepts.
  if (engine::Random::Range(0.0f, 1.0f) <= chance && ineBot->StartAction(this, BotActionPriority::Medium))
    ChooseTurret(currentTier);
}

bool ActionBuyTurret::IsFinished() {
  TurretLibrary* catalogue = TurretLibrary::Instance();
  UpgradeTurret* wanted = catalogue ? catalogue->GetTurretByName(turret) : nullptr;
  // Ends the action without payment and without moving to the next tier.
  if (!ineBot || !wanted) return true;
  // Both currencies must suffice; until then the action stays current and the bot saves up.
  if (ineBot->Credits < wanted->credits || ineBot->Crystals < wanted->crystals) return false;
  // A turret the bot already has costs nothing here, but the tier still advances.
  if (!ineBot->TurretExist(turret)) {
    const int spot = ineBot->GetNextSpot();
    ineBot->Credits -= wanted->credits;
    ineBot->Crystals -= wanted->crystals;
    ineBot->MountTurret(buyTurretIndex, spot);
    engine::Log::Info("match: bot " + ineBot->Nickname + " bought " + turret);
  }
  ++currentTier;
  if (currentTier < static_cast<int>(tierList.size())) {
    const auto& next = tierList[static_cast<size_t>(currentTier)];
    // Skips one further tier if it lists the same turret: buying "Ripper" from tier 0 when tier 1
    // also lists it moves currentTier from 0 to 2.
    if (std::find(next.begin(), next.end(), turret) != next.end()) ++currentTier;
  }
  return true;
}

// [SECTION] Upgrading the station

void ActionStationUpgrade::Load(const engine::JsonReader& reader) {
  ScriptableBotAction::Load(reader);
  upgradeHull = ReadCurve(reader, "upgradeHull");
  upgradeRepair = ReadCurve(reader, "upgradeRepair");
}

void ActionStationUpgrade::Init(IneBot& bot) { ScriptableBotAction::Init(bot); }

void ActionStationUpgrade::Check() {
  ScriptableBotAction::Check();
  Station* station = MatchStation();
  // A running high-priority action is left alone, so doHull cannot change under a station upgrade
  // in progress.
  if (!station || !ineBot || ineBot->ActionPriority == BotActionPriority::High) return;
  // A station with no maximum health is treated as undamaged, which also avoids dividing by zero.
  const float f = station->MaxHealth() > 0 ? station->CurrentHealth() / station->MaxHealth() : 1.0f;
  // The hull is rolled first and repair gets its own roll only if that fails. With both chances at
  // 0.5, the hull is chosen half the time and repair a quarter of the time.
  if (!station->hull.HasMaxLevel() && engine::Random::Range(0.0f, 1.0f) < upgradeHull.Evaluate(f)) {
    doHull = true;
    ineBot->StartAction(this, BotActionPriority::High);
    return;
  }
  if (!station->repair.HasMaxLevel() && engine::Random::Range(0.0f, 1.0f) < upgradeRepair.Evaluate(f)) {
    doHull = false;
    ineBot->StartAction(this, BotActionPriority::High);
  }
}

bool ActionStationUpgrade::IsFinished() {
  Station* station = MatchStation();
  NetStation* net = NetStation::Instance();
  if (!station || !ineBot || !net) return true;
  const uint8_t id = doHull ? Station::kHullUpgradeId : Station::kRepairUpgradeId;
  const UpgradeAttr& attribute = doHull ? station->hull : station->repair;
  // Other players upgrade the same station, so the level may have reached its maximum since Check;
  // the action then ends unpaid.
  if (attribute.HasMaxLevel()) return true;
  if (!Station::CanBotUpgrade(*ineBot, attribute)) return false;
  ineBot->Credits -= attribute.UpgradeCost();
  ineBot->Crystals -= attribute.UpgradeCrystals();
  // The level is not raised directly here: the call goes to all clients, this one included.
  Network::Client().Rpc(net->viewId, NetStation::kUpgradeMethod, engine::ERpcTarget::AllBuffered, {id});
  return true;
}

// [SECTION] Upgrading the turret

void ActionTurretUpgrade::Load(const engine::JsonReader& reader) {
  ScriptableBotAction::Load(reader);
  for (const engine::JsonReader& row : reader.Array("attrs")) {
    BotAttrSetup setup;
    setup.name = row.String("name");
    setup.chance = row.Float("chance", 1);
    // A negative weight would upset the running subtraction in SelectAttr.
    if (setup.chance < 0) row.Fail("chance", "must not be below 0");
    listAttrs.push_back(setup);
  }
  // A row's position is used as the attribute id, so extra rows would have no attribute to stand
  // for.
  if (listAttrs.size() > static_cast<size_t>(UpgradeTurret::kAttributeCount))
    reader.Fail("attrs", "has more rows than a turret has attributes");
}

void ActionTurretUpgrade::SelectAttr() {
  UpgradeTurret* turret = ineBot ? ineBot->CurrentTurret.Get() : nullptr;
  if (!turret) return;
  float total = 0;
  for (size_t i = 0; i < listAttrs.size(); ++i) {
    const UpgradeAttr* attribute = turret->Attribute(static_cast<int>(i));
    // Worked out afresh on each selection, since upgrades can bring an attribute to its maximum.
    listAttrs[i].isEnabled = attribute && attribute->isEnabled && !attribute->HasMaxLevel();
    if (listAttrs[i].isEnabled) total += listAttrs[i].chance;
  }
  // A weighted draw: with chances 1, 2 and 1 the total is 4, and a draw of 2.5 falls to 1.5 after
  // row 0 and to -0.5 after row 1, so row 1 is picked.
  float r = engine::Random::Range(0.0f, total);
  for (size_t i = 0; i < listAttrs.size(); ++i) {
    if (!listAttrs[i].isEnabled) continue;
    r -= listAttrs[i].chance;
    if (r <= 0) {
      selectedAttrIndex = static_cast<int>(i);
      return;
    }
  }
}

void ActionTurretUpgrade::Init(IneBot& bot) {
  ScriptableBotAction::Init(bot);
  // SelectAttr may pick nothing, and -1 then makes IsFinished end at once.
  selectedAttrIndex = -1;
  SelectAttr();
}

void ActionTurretUpgrade::Check() {
  ScriptableBotAction::Check();
  // Starts only when the bot is idle, so upgrading a turret does not displace another action.
  if (!ineBot || ineBot->CurrentAction) return;
  SelectAttr();
  ineBot->StartAction(this, BotActionPriority::Low);
}

bool ActionTurretUpgrade::IsFinished() {
  UpgradeTurret* turret = ineBot ? ineBot->CurrentTurret.Get() : nullptr;
  UpgradeAttr* attribute = turret && selectedAttrIndex >= 0 ? turret->Attribute(selectedAttrIndex) : nullptr;
  if (!attribute || !attribute->isEnabled || attribute->HasMaxLevel()) return true;
  if (!turret->CanBotUpgrade(*ineBot, *attribute)) return false;
  ineBot->Credits -= attribute->UpgradeCost();
  ineBot->Crystals -= attribute->UpgradeCrystals();
  const uint8_t id = static_cast<uint8_t>(selectedAttrIndex);
  // Applied locally first, because the remote call below goes only to the others and SelectAttr
  // must see the new level.
  turret->ApplyNet(id);
  if (NetTurret* net = ineBot->currentNetTurret.Get(); net && Network::HasClient())
    Network::Client().Rpc(net->viewId, NetTurret::kUpgrade, engine::ERpcTarget::OthersBuffered, {id});
  // If nothing can rise any more, the index stays on the maxed attribute and the next IsFinished
  // call ends the action.
  SelectAttr();
  return false;  // goes on upgrading while the money lasts
}

}  // namespace spacetd
