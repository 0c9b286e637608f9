// ShopWindow: sells the turrets of the catalogue for credits and crystals. The list shows every
// unlocked turret, then the locked ones that say how to unlock them; choosing one shows its
// details, its stats over the whole upgrade range and a turning preview. In the battle scene a
// purchase goes into one of the station's three slots, asking first when the slot is taken (the
// replaced turret stays in the inventory). Each list entry is a ShopItem.
#pragma once
#include <vector>

#include "core/TurretFilter.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace spacetd {

class AttributeUI;
class ShopWindow;
class TurretLibrary;
class UpgradeTurret;

class ShopItem : public engine::Component {
  ENGINE_COMPONENT(ShopItem)
 public:
  engine::Ref<engine::Text> textName;
  engine::Ref<engine::Image> imageTurretIcon;
  engine::Ref<engine::Text> textDPS, textHeat;
  engine::Ref<engine::GameObject> crystalsContainer;
  engine::Ref<engine::Text> textCredits, textCrystals;
  engine::Ref<engine::GameObject> iconLocked;
  engine::Ref<engine::GameObject> ammoBullet, ammoMissle, ammoLaser;
  engine::Ref<UpgradeTurret> turret;
  engine::Ref<ShopWindow> window;

  void UpdateData(ShopWindow* owner, UpgradeTurret* shown);
  /// Bound to the entry's button: chooses its turret.
  void OnClick();

  void Awake() override;
};

class ShopWindow : public engine::Component {
  ENGINE_COMPONENT(ShopWindow)
 public:
  /// Every turret counts as unlocked while set; nothing in the game sets it.
  static inline bool& ShowAll = TurretFilter::ShowAll;

  // [SECTION] Scene wiring
  bool closeAfterPurchase = false;
  /// The weapon filter tabs; 0 is all turrets.
  std::vector<engine::Ref<engine::Image>> listFilterImage;
  engine::Color colorSelectedImage{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Ref<engine::GameObject> rightSide;
  engine::Ref<ShopItem> itemTemplate;
  engine::Ref<engine::RectTransform> itemsContainer;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::Text> textTurretName, textBarrelsAmount, textDetailCredits, textDetailCrystals;
  engine::Ref<engine::GameObject> crystalContainer;
  engine::Ref<engine::Button> uiButtonBuy;
  engine::Ref<engine::GameObject> popupSelectPos, windowPosition, windowReplace;
  engine::Ref<engine::GameObject> attributesArea, infoArea;
  engine::Ref<engine::Text> infoText;
  engine::Ref<engine::RectTransform> attrContainer;
  engine::Ref<AttributeUI> attrTemplate;
  engine::Ref<engine::GameObject> attrLock;
  engine::Ref<engine::Text> lockText;
  engine::Ref<engine::GameObject> preview;
  engine::Ref<engine::Transform> previewSpot;
  /// The slot buttons of the purchase popup, left to right; their labels name what each holds.
  std::vector<engine::Ref<engine::Button>> slotButtons;
  /// The spot buttons of a match.
  engine::Ref<engine::GameObject> leftSpot, middleSpot, rightSpot;

  // [SECTION] Run-time
  std::vector<engine::Ref<ShopItem>> items;
  engine::Ref<engine::GameObject> turretPreview;
  engine::Ref<UpgradeTurret> selectedTurret;
  int selectedSpot = 0;
  engine::Ref<TurretLibrary> turretLibrary;
  engine::Ref<AttributeUI> totalDamage, damage, dps, accuracy, ammoSpeed, ammoTurningSpeed, rotateSpeed, fireRate,
      heatCapacity, heatPerShot, heatPerSecond;

  // [SECTION] Shared handlers
  void FilterAll(int imageIndex);
  void FilterBullet(int imageIndex);
  void FilterRocket(int imageIndex);
  void FilterLaser(int imageIndex);
  void OpenAttributes();
  void OpenInfo();
  void SelectTurret(UpgradeTurret* turret);

  // [SECTION] The battle scene's handlers
  void buttonBuy();
  /// Slot 0..2: an empty one is bought into at once, a taken one asks first.
  void buttonSpot(int index);
  void AcceptReplace();
  void RejectReplace();
  void CloseWindow();
  // [SECTION] The match's handlers: buying into one of the player's own spots
  void buttonNetBuy();
  /// Own spot 0..: an empty one is bought into at once, a taken one asks first.
  void buttonNetSpot(int index);
  void AcceptNetReplace();
  void RejectNetReplace();
  // The second campaign: buying into the spot chosen in the ship's spot menu.
  void Open();
  void buttonBuy2();
  void Close();

  /// Pays back half the turret's price and the refunds of its levels.
  void MakeRefund(UpgradeTurret* turret);

  /// The turret may be bought (its unlock conditions hold).
  static bool IsUnlocked(const UpgradeTurret& turret);
  /// A locked turret that says how to unlock it.
  static bool ShowsLockText(const UpgradeTurret& turret);

  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class EFilter { All, Bullet, Rocket, Laser };
  void Init();
  void BuildList();
  void ApplyFilter(EFilter filter, int imageIndex);
  void UpdateStats(UpgradeTurret& turret);
  void UpdateSlotButtons();
  void ShowPopup(bool shown, bool replacePage);
  /// Pays for the chosen turret and mounts it in the slot, checking the price again first: the
  /// balance may have changed since the buy button was pressed.
  void BuyInto(int index);
  void NetBuyInto(int index);
  /// The match's own turret on a spot (none for an empty or a missing spot).
  static UpgradeTurret* OwnTurret(int index);
  void DestroyPreview();
  engine::Routine ScrollToTopNextFrame();

  bool initiated_ = false;
};

}  // namespace spacetd
