// ModuleWidget: the module editor of the ship view. With nothing selected it shows an add button
// at every joint of the ship; a module shop lists the catalogue's modules of one kind; with a
// module selected it shows the module's figures and offers buying (a preview), a hull upgrade,
// replacement, selling and fixing. Prices are paid in credits and crystals.
#pragma once
#include <vector>

#include "campaign2/Campaign2Types.h"
#include "campaign2/EnergyDistribution.h"
#include "campaign2/TurretSpot.h"
#include "campaign2/ShipModule.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace spacetd {

class EnergyDistribution;
class ModuleWidget;
class ScriptableModulesShop;
class ShipModule;

class ButtonAddModule : public engine::Component {
  ENGINE_COMPONENT(ButtonAddModule)
 public:
  int index = 0;
  void SetPointIndex(int value) { index = value; }
  void OnClick();
  /// Every copy binds its own button.
  void Awake() override;
};

class ButtonModule : public engine::Component {
  ENGINE_COMPONENT(ButtonModule)
 public:
  engine::Ref<engine::GameObject> imagePurchased;
  engine::Ref<engine::Text> textName;
  engine::Ref<ShipModule> module;
  bool owned = false;
  void SetInfo(ShipModule* shown, bool isOwned);
  void OnClick();
  void Awake() override;
};

class ModuleWidget : public engine::Component {
  ENGINE_COMPONENT(ModuleWidget)
 public:
  static ModuleWidget* Instance() { return instance_.Get(); }

  ScriptableModulesShop* modulesProfile = nullptr;
  engine::Ref<ButtonAddModule> addButtonPrefab;
  engine::Ref<engine::GameObject> shopContainer;
  engine::Ref<ButtonModule> buttonModulePrefab;
  int maxElementsInRow = 8;
  engine::Ref<engine::GameObject> moduleInfo, imageBuy, hullIncGroup;
  engine::Ref<engine::Button> buttonBuy;
  engine::Ref<engine::Text> hullText, hullTextInc, turretsText, damageText, repairText, coolingText, powerText,
      hullCredits, hullCrystals, textFixCredits;
  engine::Ref<engine::GameObject> buttonReplace, buttonSell, buttonFix;
  /// The selection frame that follows the selected module.
  engine::Ref<engine::GameObject> rect;
  float sizeFactor = 5000, maxSize = 300, minSize = 100;

  std::vector<ShipModule*> listModules;
  std::vector<engine::Ref<ButtonAddModule>> listAddButton;
  std::vector<engine::Ref<ButtonModule>> listShopButtons;
  std::vector<engine::Vector3> listPoints;
  engine::Ref<ShipModule> selectedModule;
  int selectedPointIndex = -1;
  /// Rows of the shop's grid for its entries.
  int gridConstraintCount = 1;

  const std::vector<ShipModule*>& ShopList() const { return listModules; }
  bool ShopOpen() const;

  void Init();
  ShipModule* GetPrefabByName(const std::string& name) const;
  void Open();
  void OnModuleSelect(ShipModule* module);
  void OnEmptyClick();
  void UpdatePoints();
  void ShowPoints(bool show);
  void ShowShop(EModuleType kind);
  void HideShop();
  void ShowInfo(ShipModule& module, bool isTemplate, bool owned);
  void HideInfo();
  void SelectPrefabModule(ShipModule& catalogueModule, bool owned);
  void OpenShop(int pointIndex);
  void OpenShop(ShipModule& toReplace);
  /// The replaced module's refund plus the purse covers the preview's price.
  bool CheckCanBuy(const ShipModule& preview) const;
  static void Refund(const ShipModule& module);
  void ButtonUpgrade();
  void ButtonReplace();
  void ButtonFix();
  void ButtonSell();
  void ButtonCancel();
  /// The fix price as the button shows it (no decimals) and as it is charged (truncated).
  static std::string FixPriceText(const ShipModule& module);

  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  ShipModule* Selected() const { return selectedModule.Get(); }
  static inline engine::Ref<ModuleWidget> instance_;
};

}  // namespace spacetd
