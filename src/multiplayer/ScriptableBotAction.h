// ScriptableBotAction: one of a computer bot's designer-made actions (buying a better turret,
// upgrading the station, upgrading its turret). Each bot works on its own copies, made when it
// starts, so the asset stays as the designer left it. An action asks itself every
// `actionTimeDelay` seconds whether to start (Check); once current, the bot asks it every fixed
// step whether it is done (IsFinished), which is where it pays and upgrades.
//
// The bot asset ("Multiplayer/Bots/IneBot") lists them:
//   {"type": "ActionBuyTurret", "actionTimeDelay": 12, "chanceToBuy": [[0, 0], [1, 1]],
//    "tiers": [["Twin Blaster", "Ripper"], ["Hydra"], ...]}
//   {"type": "ActionStationUpgrade", "upgradeHull": [[0, 0.8], [1, 0]], "upgradeRepair": [...]}
//   {"type": "ActionTurretUpgrade", "attrs": [{"name": "accuracy", "chance": 1}, ... ten rows]}
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

class IneBot;
class Station;
class UpgradeTurret;
struct UpgradeAttr;

enum class BotActionPriority : int { Low = 0, Medium = 1, High = 2 };

class ScriptableBotAction {
 public:
  virtual ~ScriptableBotAction() = default;
  virtual std::unique_ptr<ScriptableBotAction> Clone() const = 0;
  /// The action's kind as the asset names it.
  virtual const char* Kind() const = 0;

  float actionTimeDelay = 10;
  IneBot* ineBot = nullptr;
  /// Game time when the action may next be checked.
  float readyAt = 0;

  /// Keeps the bot and arms the check after a random part of the delay.
  virtual void Init(IneBot& bot);
  /// Re-arms the check; the actions decide here whether to start.
  virtual void Check();
  virtual bool IsFinished() { return false; }
  bool IsReadyToCheck() const;

  virtual void Load(const engine::JsonReader& reader);
  /// An action from its asset entry; an unknown kind fails the asset.
  static std::unique_ptr<ScriptableBotAction> FromJson(const engine::JsonReader& reader);
  /// A curve field: a list of [time, value] keys.
  static engine::AnimationCurve ReadCurve(const engine::JsonReader& reader, const std::string& field);
  /// Another mode's action kind, made by `make` when an asset names it.
  static void RegisterKind(const std::string& kind, std::function<std::unique_ptr<ScriptableBotAction>()> make);
};

class ActionBuyTurret : public ScriptableBotAction {
 public:
  std::unique_ptr<ScriptableBotAction> Clone() const override { return std::make_unique<ActionBuyTurret>(*this); }
  const char* Kind() const override { return "ActionBuyTurret"; }
  /// The chance to buy against the current turret's upgrade completeness (0..1).
  engine::AnimationCurve chanceToBuy;
  /// Catalogue names by tier.
  std::vector<std::vector<std::string>> tierList;
  int buyTurretIndex = 0;
  std::string turret;
  int currentTier = 0;
  float chance = 0;

  void Init(IneBot& bot) override;
  void Check() override;
  bool IsFinished() override;
  void Load(const engine::JsonReader& reader) override;

 private:
  void ChooseTurret(int tier);
};

class ActionStationUpgrade : public ScriptableBotAction {
 public:
  std::unique_ptr<ScriptableBotAction> Clone() const override { return std::make_unique<ActionStationUpgrade>(*this); }
  const char* Kind() const override { return "ActionStationUpgrade"; }
  /// Probabilities against the station's health fraction (0..1).
  engine::AnimationCurve upgradeHull, upgradeRepair;
  bool doHull = false;

  void Init(IneBot& bot) override;
  void Check() override;
  bool IsFinished() override;
  void Load(const engine::JsonReader& reader) override;
};

struct BotAttrSetup {
  std::string name;
  float chance = 1;
  bool isEnabled = false;
};

class ActionTurretUpgrade : public ScriptableBotAction {
 public:
  std::unique_ptr<ScriptableBotAction> Clone() const override { return std::make_unique<ActionTurretUpgrade>(*this); }
  const char* Kind() const override { return "ActionTurretUpgrade"; }
  /// Row i stands for turret upgrade id i.
  std::vector<BotAttrSetup> listAttrs;
  int selectedAttrIndex = -1;

  void Init(IneBot& bot) override;
  void Check() override;
  bool IsFinished() override;
  void Load(const engine::JsonReader& reader) override;
  /// Picks an attribute that can still rise, weighted by the rows' chances.
  void SelectAttr();
};

}  // namespace spacetd
