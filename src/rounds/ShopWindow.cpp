// ShopWindow and ShopItem.
#include "rounds/ShopWindow.h"

#include <cmath>

#include "core/Campaign2Hub.h"
#include "core/Economy.h"
#include "core/MatchHub.h"
#include "core/SoundManager.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "frontend/LanguageManager.h"
#include "rounds/AttributeUI.h"
#include "rounds/PlayerController.h"
#include "rounds/PlayerUI.h"
#include "rounds/SpotMenu.h"
#include "rounds/TurretPreview.h"

namespace spacetd {

namespace {

// Fills the turret list, shows the chosen turret's details and carries a purchase from the buy
// button to a mounted turret. OnEnable prepares the window once, rebuilds the entries hidden and
// lets FilterAll reveal them; a click on an entry then reaches SelectTurret, which stores
// selectedTurret for the purchase handlers to read. Station slots go from buttonBuy to BuyInto,
// match spots from buttonNetBuy to NetBuyInto, and the second campaign pays directly in
// buttonBuy2. In the first two routes selectedSpot carries the slot across the replace question,
// and nothing is paid until a slot is settled.
void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
  if (engine::GameObject* object = part.Get()) object->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

// Rounds to the nearest whole number, halves away from zero: 12.4 shows as 12 and 12.5 as 13.
std::string Whole(float value) { return std::to_string(std::lround(value)); }

// A turret without a weapon gives None, which passes no weapon tab and is kept by the all-turrets
// tab alone.
EWeaponType WeaponOf(UpgradeTurret& turret) {
  ZWeapon* weapon = turret.Weapon();
  return weapon ? weapon->GetWeaponType() : EWeaponType::None;
}

}  // namespace

// [SECTION] Entries

void ShopItem::UpdateData(ShopWindow* owner, UpgradeTurret* shown) {
  // Both links are stored before the null check, so an entry given no turret still knows its
  // window and a click passes null on to SelectTurret.
  window = owner;
  turret = shown;
  if (!shown) return;
  bool locked = !ShopWindow::IsUnlocked(*shown);
  Show(iconLocked, locked && ShopWindow::ShowsLockText(*shown));
  SetText(textName, shown->LocalizationName());
  if (engine::Text* name = textName.Get()) name->fontSize = LanguageManager::GameTexts().textSmallFontSize;
  if (engine::Image* icon = imageTurretIcon.Get()) {
    icon->sprite = shown->sprite;
    // The icon object is hidden when the turret has no sprite, so no blank image is drawn, and
    // shown again when the entry gets a turret with one.
    icon->gameObject()->SetActive(!shown->sprite.empty());
  }
  SetText(textDPS, Whole(shown->GetTurretDPS()) + "-" + Whole(shown->GetTurretMaxDPS()));
  SetText(textHeat, Whole(shown->GetTurretHeat()) + "-" + Whole(shown->GetTurretMaxHeat()));
  Show(crystalsContainer, shown->crystals > 0);
  SetText(textCredits, std::to_string(shown->credits));
  SetText(textCrystals, std::to_string(shown->crystals));
  EWeaponType kind = WeaponOf(*shown);
  Show(ammoBullet, kind == EWeaponType::Projectile);
  Show(ammoMissle, kind == EWeaponType::Rocket);
  Show(ammoLaser, kind != EWeaponType::Projectile && kind != EWeaponType::Rocket);
}

// Each entry binds its own button when it first shows, so the copies of one template each
// choose their own turret.
void ShopItem::Awake() {
  engine::Button* button = GetComponent<engine::Button>();
  if (!button) return;
  // The handler holds a Ref and checks it at each click, so a click does nothing once the entry
  // can no longer be reached.
  engine::Ref<ShopItem> self = this;
  button->onClick.Subscribe([self] {
    if (ShopItem* item = self.Get()) item->OnClick();
  });
}

void ShopItem::OnClick() {
  if (ShopWindow* owner = window.Get()) owner->SelectTurret(turret.Get());
}

// [SECTION] Unlocking and prices

bool ShopWindow::IsUnlocked(const UpgradeTurret& turret) { return turret.filter.IsActive(); }

bool ShopWindow::ShowsLockText(const UpgradeTurret& turret) {
  return !IsUnlocked(turret) && turret.filter.ShowLocked();
}

void ShopWindow::MakeRefund(UpgradeTurret* turret) {
  if (turret) Economy::Refund(turret->RefundCredits(), turret->RefundCrystals());
}

// [SECTION] Opening and closing

void ShopWindow::Init() {
  // OnEnable comes here at every opening; the flag keeps the eleven attribute rows from being
  // instantiated a second time.
  if (initiated_) return;
  initiated_ = true;
  turretLibrary = TurretLibrary::GetInstance();
  Show(windowPosition, true);
  Show(windowReplace, false);
  Show(popupSelectPos, false);
  AttributeUI* source = attrTemplate.Get();
  engine::RectTransform* container = attrContainer.Get();
  // The loop walks pointers to the member Refs, so each pass fills one field with its own copy of
  // the template. The order written here is the order in which the rows are added to the
  // container.
  for (engine::Ref<AttributeUI>* row : {&totalDamage, &damage, &dps, &accuracy, &ammoSpeed, &ammoTurningSpeed,
                                        &rotateSpeed, &fireRate, &heatCapacity, &heatPerShot, &heatPerSecond}) {
    // Without a template or a container the row fields stay empty, and UpdateStats skips empty
    // rows.
    if (!source || !container) break;
    engine::GameObject* copy = engine::Instantiate(source->gameObject(), container->transform(), false);
    copy->SetActive(true);
    *row = copy->GetComponent<AttributeUI>();
  }
}

void ShopWindow::OnEnable() {
  // Init must come first, because BuildList reads the turretLibrary that it sets.
  Init();
  BuildList();
  PlayerUI::SetWindowEnabled(true, true);
  // The details stay hidden until SelectTurret shows them for a chosen entry.
  Show(rightSide, false);
  OpenAttributes();
  // BuildList leaves its entries inactive, so the list would look empty without this call.
  FilterAll(0);
  StartRoutine(ScrollToTopNextFrame());
}

// However the window goes (the HUD may close every window at once), its preview camera stops
// drawing over the battle.
void ShopWindow::OnDisable() {
  Show(preview, false);
  DestroyPreview();
}

engine::Routine ShopWindow::ScrollToTopNextFrame() {
  // The entries were created and activated in the frame that started this routine, so the scroll
  // position is set one frame later, when the new content is in place.
  co_await engine::Wait::NextFrame();
  if (engine::ScrollRect* view = scrollRect.Get()) {
    // A scroll still in progress is stopped first; otherwise it could carry the view away from the
    // top again.
    view->StopAllRoutines();
    view->StopMovement();
    view->SetVerticalNormalizedPosition(1);
  }
}

void ShopWindow::CloseWindow() {
  SoundManager::GetInstance()->PlayButtonClick();
  PlayerUI::SetWindowEnabled(false, true);
  Show(preview, false);
  gameObject()->SetActive(false);
  DestroyPreview();
}

void ShopWindow::DestroyPreview() {
  // Clearing the reference makes a repeated call do nothing, which matters because the closing
  // handlers and OnDisable both come here.
  if (engine::GameObject* shown = turretPreview.Get()) engine::Destroy(shown);
  turretPreview = nullptr;
}

// [SECTION] The list and its filters

void ShopWindow::BuildList() {
  // The entries of the previous opening are destroyed before the new ones are made, or the turrets
  // would be listed twice.
  for (const auto& item : items)
    if (ShopItem* old = item.Get()) engine::Destroy(old->gameObject());
  items.clear();
  TurretLibrary* catalogue = turretLibrary.Get();
  ShopItem* source = itemTemplate.Get();
  engine::RectTransform* container = itemsContainer.Get();
  // The old entries are already gone at this point, so a missing library, template or container
  // leaves an empty list.
  if (!catalogue || !source || !container) return;
  std::vector<UpgradeTurret*> listed;
  // Two passes over the catalogue put unlocked turrets first and keep catalogue order within each
  // group. If A is locked with a text, B unlocked, C locked without a text and D unlocked, the
  // list becomes B, D, A.
  for (const auto& entry : catalogue->turretList)
    if (UpgradeTurret* turret = entry.Get(); turret && IsUnlocked(*turret)) listed.push_back(turret);
  for (const auto& entry : catalogue->turretList)
    if (UpgradeTurret* turret = entry.Get(); turret && ShowsLockText(*turret)) listed.push_back(turret);
  for (UpgradeTurret* turret : listed) {
    engine::GameObject* copy = engine::Instantiate(source->gameObject(), container->transform(), false);
    copy->name = turret->gameObject()->name;
    // Entries start hidden, and ApplyFilter decides which of them appear.
    copy->SetActive(false);
    auto* item = copy->GetComponent<ShopItem>();
    item->UpdateData(this, turret);
    items.push_back(item);
  }
}

void ShopWindow::ApplyFilter(EFilter filter, int imageIndex) {
  SoundManager::GetInstance()->PlayButtonClick();
  for (const auto& entry : items) {
    ShopItem* item = entry.Get();
    UpgradeTurret* turret = item ? item->turret.Get() : nullptr;
    if (!turret) continue;
    // The unlock state is asked again at each filter press, since the list itself is rebuilt only
    // when the window opens.
    bool listed = IsUnlocked(*turret) || ShowsLockText(*turret);
    EWeaponType kind = WeaponOf(*turret);
    bool kept = filter == EFilter::All || (filter == EFilter::Bullet && kind == EWeaponType::Projectile) ||
                (filter == EFilter::Rocket && kind == EWeaponType::Rocket) ||
                (filter == EFilter::Laser && kind == EWeaponType::Laser);
    item->gameObject()->SetActive(listed && kept);
  }
  // The highlight follows imageIndex alone, not the filter; an index outside the list leaves every
  // tab white.
  for (size_t i = 0; i < listFilterImage.size(); ++i)
    if (engine::Image* tab = listFilterImage[i].Get())
      tab->color = static_cast<int>(i) == imageIndex ? colorSelectedImage : engine::Color::white;
}

void ShopWindow::FilterAll(int imageIndex) { ApplyFilter(EFilter::All, imageIndex); }
void ShopWindow::FilterBullet(int imageIndex) { ApplyFilter(EFilter::Bullet, imageIndex); }
void ShopWindow::FilterRocket(int imageIndex) { ApplyFilter(EFilter::Rocket, imageIndex); }
void ShopWindow::FilterLaser(int imageIndex) { ApplyFilter(EFilter::Laser, imageIndex); }

void ShopWindow::OpenAttributes() {
  Show(attributesArea, true);
  Show(infoArea, false);
}

void ShopWindow::OpenInfo() {
  Show(attributesArea, false);
  Show(infoArea, true);
}

// [SECTION] Choosing a turret

void ShopWindow::SelectTurret(UpgradeTurret* turret) {
  SoundManager::GetInstance()->PlayButtonClick();
  // A null choice is stored too, which makes the purchase handlers refuse until another turret is
  // chosen.
  selectedTurret = turret;
  Show(rightSide, true);
  if (!turret) return;
  // Only the unlock state enables the button. CanBuy is asked when it is pressed, so a refusal
  // there is answered with a sound.
  if (engine::Button* buy = uiButtonBuy.Get()) buy->SetInteractable(IsUnlocked(*turret));

  // The previous copy goes before a new one is made; overwriting turretPreview first would lose
  // the only reference to it and leave it in the scene.
  DestroyPreview();
  Show(preview, true);
  if (UpgradeTurret* copy = MakeTurretPreview(turret, previewSpot.Get())) turretPreview = copy->gameObject();

  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  SetText(textTurretName, turret->LocalizationName());
  SetText(textBarrelsAmount, texts.txtBarrelsAmount + ": " + std::to_string(turret->BarrelsAmount()));
  SetText(textDetailCredits, std::to_string(turret->credits));
  SetText(textDetailCrystals, std::to_string(turret->crystals));
  Show(crystalContainer, turret->crystals > 0);
  SetText(infoText, turret->description.GetText());
  UpdateStats(*turret);
}

void ShopWindow::UpdateStats(UpgradeTurret& turret) {
  bool lockShown = ShowsLockText(turret);
  Show(attrLock, lockShown);
  // An unlocked turret writes an empty text, which clears what a locked turret chosen earlier left
  // behind.
  SetText(lockText, lockShown ? turret.filter.GetLockText() : std::string());
  TurretLibrary* catalogue = turretLibrary.Get();
  if (!catalogue) return;
  // Total damage is worked out from several attributes and the barrel count, so it has its own
  // call outside the table below.
  if (AttributeUI* row = totalDamage.Get())
    row->UpdateMaxTotalDamage(turret.DPS, turret.damage, turret.fireRate, catalogue->limitTotalDamage,
                              turret.BarrelsAmount());
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  // The attributes, texts and limits are held by reference, so entries must point at objects that
  // outlive the loop, as the turret, the language texts and the library do here.
  struct Entry {
    AttributeUI* row;
    const UpgradeAttr& attribute;
    const std::string& text;
    const TurretStat& limit;
  };
  for (const Entry& entry : {
           Entry{damage.Get(), turret.damage, texts.txtDamagePerShot, catalogue->limitDamage},
           Entry{dps.Get(), turret.DPS, texts.txtDamagePerSec, catalogue->limitDPS},
           Entry{accuracy.Get(), turret.accuracy, texts.txtAccuracy, catalogue->limitAccuracy},
           Entry{ammoSpeed.Get(), turret.ammoSpeed, texts.txtAmmoSpeed, catalogue->limitAmmoSpeed},
           Entry{ammoTurningSpeed.Get(), turret.ammoTurningSpeed, texts.txtAmmoTurningSpeed,
                 catalogue->limitAmmoTurningSpeed},
           Entry{rotateSpeed.Get(), turret.rotateSpeed, texts.txtRotateSpeed, catalogue->limitRotateSpeed},
           Entry{fireRate.Get(), turret.fireRate, texts.txtFireRate, catalogue->limitFireRate},
           Entry{heatCapacity.Get(), turret.heatCapacity, texts.txtHeatCapacity, catalogue->limitHeatCapacity},
           Entry{heatPerShot.Get(), turret.heatPerShot, texts.txtHeatPerShot, catalogue->limitHeatPerShot},
           Entry{heatPerSecond.Get(), turret.heatPerSecond, texts.txtHeatPerSec, catalogue->limitHeatPerSecond},
       })
    if (entry.row) entry.row->UpdateMaxData(entry.attribute, entry.text, entry.limit);
}

// [SECTION] Buying into a station slot

void ShopWindow::ShowPopup(bool shown, bool replacePage) {
  // The popup has two pages, the slot choice and the replace question, and just one is on at a
  // time. Hiding with replacePage false also puts the slot page back for the next opening.
  Show(popupSelectPos, shown);
  Show(windowPosition, !replacePage);
  Show(windowReplace, replacePage);
  if (shown && !replacePage) UpdateSlotButtons();
}

void ShopWindow::UpdateSlotButtons() {
  MatchHub* match = MatchHub::Instance();
  for (size_t i = 0; i < slotButtons.size(); ++i) {
    engine::Button* button = slotButtons[i].Get();
    // A match shows only as many buttons as the player has spots: with two spots, indexes 0 and 1
    // stay and 2 is hidden. Outside a match the buttons are left as they are.
    if (match && button) button->gameObject()->SetActive(static_cast<int>(i) < match->SpotsPerPlayer());
    engine::Text* label = button ? button->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
    if (!label) continue;
    // This guards the direct index into turretArray; in a match OwnTurret checks the range itself.
    if (!match && i >= PlayerController::turretArray.size()) continue;
    UpgradeTurret* mounted = match ? OwnTurret(static_cast<int>(i)) : PlayerController::turretArray[i].Get();
    // Slots are numbered from 1 for the player, so an empty slot at index 0 reads "1: -".
    label->text = std::to_string(i + 1) + ": " + (mounted ? mounted->LocalizationName() : std::string("-"));
  }
}

void ShopWindow::buttonBuy() {
  UpgradeTurret* turret = selectedTurret.Get();
  // This only tests the purchase; credits and crystals are taken later in BuyInto.
  if (!turret || !turret->CanBuy()) {
    SoundManager::GetInstance()->PlayNegative();
    return;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  ShowPopup(true, false);
}

void ShopWindow::buttonSpot(int index) {
  if (index < 0 || index >= PlayerController::kSlotCount) return;
  // The slot is stored before the branch because AcceptReplace, called later from the other page,
  // has no index of its own.
  selectedSpot = index;
  if (!PlayerController::turretArray[static_cast<size_t>(index)]) {
    BuyInto(index);
    return;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  ShowPopup(true, true);
}

void ShopWindow::AcceptReplace() { BuyInto(selectedSpot); }

void ShopWindow::RejectReplace() {
  SoundManager::GetInstance()->PlayButtonClick();
  // Refusing leads back to the slot page with the popup still open, so another slot can be picked.
  ShowPopup(true, false);
}

void ShopWindow::BuyInto(int index) {
  UpgradeTurret* turret = selectedTurret.Get();
  PlayerController* hub = PlayerController::GetInstance();
  // PayPrice stands last so that the short-circuit skips it when an earlier check fails; moved
  // forward, it could charge for a turret that is never mounted.
  if (!turret || !hub || !IsUnlocked(*turret) || !turret->PayPrice()) {
    SoundManager::GetInstance()->PlayNegative();
    ShowPopup(false, false);
    return;
  }
  SoundManager::GetInstance()->PlayMoney();
  PlayerUI::UpdateUI();
  hub->InventoryAddNew(index, turret);
  hub->MountTurret(index, turret);
  ShowPopup(false, false);
}

// [SECTION] Buying into one of the player's own spots of a match

UpgradeTurret* ShopWindow::OwnTurret(int index) {
  // An index out of range gives null just like an empty spot, so buttonNetSpot has to check the
  // range before it treats null as free.
  if (index < 0 || index >= static_cast<int>(MatchHub::PlayerTurrets.size())) return nullptr;
  return MatchHub::PlayerTurrets[static_cast<size_t>(index)].Get();
}

void ShopWindow::buttonNetBuy() {
  UpgradeTurret* turret = selectedTurret.Get();
  MatchHub* match = MatchHub::Instance();
  if (!turret || !match || !turret->CanBuy()) {
    SoundManager::GetInstance()->PlayNegative();
    return;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  if (match->SpotsPerPlayer() < 2) {
    // One spot: the purchase always replaces, so it always asks.
    selectedSpot = 0;
    ShowPopup(true, true);
    return;
  }
  ShowPopup(true, false);
}

void ShopWindow::buttonNetSpot(int index) {
  MatchHub* match = MatchHub::Instance();
  if (!match || index < 0 || index >= match->SpotsPerPlayer()) return;
  selectedSpot = index;
  if (!OwnTurret(index)) {
    NetBuyInto(index);
    return;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  ShowPopup(true, true);
}

void ShopWindow::AcceptNetReplace() {
  NetBuyInto(selectedSpot);
  if (closeAfterPurchase) CloseWindow();
}

void ShopWindow::RejectNetReplace() {
  SoundManager::GetInstance()->PlayButtonClick();
  MatchHub* match = MatchHub::Instance();
  // With a single spot buttonNetBuy skipped the slot page, so there is no page to return to and
  // the popup closes.
  if (!match || match->SpotsPerPlayer() < 2) {
    ShowPopup(false, false);
    return;
  }
  ShowPopup(true, false);
}

void ShopWindow::NetBuyInto(int index) {
  UpgradeTurret* turret = selectedTurret.Get();
  MatchHub* match = MatchHub::Instance();
  // As in BuyInto, payment is the last condition, so a failed check costs nothing.
  if (!turret || !match || !IsUnlocked(*turret) || !turret->PayPrice()) {
    SoundManager::GetInstance()->PlayNegative();
    ShowPopup(false, false);
    return;
  }
  SoundManager::GetInstance()->PlayMoney();
  PlayerUI::UpdateUI();
  match->InventoryAddNew(index, turret);
  match->MountPlayerTurret(index, turret);
  // The spot is selected after mounting, so it already holds the new turret when it becomes the
  // selected one.
  match->SelectSpot(index);
  ShowPopup(false, false);
}

// [SECTION] Buying into a spot of the second campaign's ship

void ShopWindow::Open() {
  // The campaign is told before the window appears; Close and buttonBuy2 undo this with
  // FullWindow(false).
  if (Campaign2Hub* campaign = Campaign2Hub::Instance()) campaign->FullWindow(true);
  gameObject()->SetActive(true);
}

void ShopWindow::buttonBuy2() {
  UpgradeTurret* turret = selectedTurret.Get();
  SpotMenu* menu = SpotMenu::Menu();
  Campaign2Hub* campaign = Campaign2Hub::Instance();
  // The spot was chosen in the menu beforehand, so no popup is needed, and a missing menu, spot or
  // campaign is caught before PayPrice takes anything.
  if (!turret || !menu || !menu->HasSelectedSpot() || !campaign || !turret->PayPrice()) {
    SoundManager::GetInstance()->PlayNegative();
    return;
  }
  SoundManager::GetInstance()->PlayMoney();
  menu->MountInSelectedSpot(*turret);
  campaign->FullWindow(false);
  Show(preview, false);
  gameObject()->SetActive(false);
  DestroyPreview();
  // The menu returns last, once the shop is hidden and its preview is gone.
  menu->ReopenOnSelectedSpot();
}

void ShopWindow::Close() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (Campaign2Hub* campaign = Campaign2Hub::Instance()) campaign->FullWindow(false);
  Show(preview, false);
  gameObject()->SetActive(false);
  DestroyPreview();
}

}  // namespace spacetd
