// UpgradeWindow.
#include "rounds/UpgradeWindow.h"

#include "core/Campaign2Hub.h"
#include "core/MatchHub.h"
#include "core/ScriptableBasicSkin.h"
#include "core/SkinsManager.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "frontend/LanguageManager.h"
#include "rounds/AttributeUI.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerController.h"
#include "rounds/PlayerUI.h"
#include "rounds/SkinElements.h"
#include "rounds/SpotMenu.h"
#include "rounds/TurretPreview.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Drives the window in which the player upgrades and skins a turret or upgrades the station. Two
// static references hold the selection; choosing one clears the other, and the rows, the purchases
// and the preview all read them. Opening fills the skin page's pools, then selects a turret or the
// station, which refreshes the rows, then the preview copy, and last the skin page, because skin
// choices are painted onto that copy. They reach the real turret only through the apply methods.
// In a match a purchase is sent to the match hub, and the rows refresh on its upgrade event.
engine::Ref<UpgradeTurret> UpgradeWindow::selectedTurret;
// Both references are static and closing the window does not clear them, so each opening has to
// set the selection anew.
engine::Ref<Station> UpgradeWindow::selectedStation;

namespace {

void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
  if (engine::GameObject* object = part.Get()) object->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

// The upgrade id each turret row shows, in the rows' order after the total damage row.
struct TurretRow {
  // Rows and texts are pointers to members, so one constant table works for any window and any
  // language profile; UpdateAttributes resolves them against the window and the current texts.
  engine::Ref<AttributeUI> UpgradeWindow::*row;
  int id;
  std::string LanguageProfileGame::*text;
  bool ownsTotal;  // the row's purchases change the total damage
};

// The ids must agree with the switch in ClickUpgrade and do not follow the table's order: damage
// comes first but has id 1, while accuracy comes third and has id 0.
const TurretRow kTurretRows[] = {
    {&UpgradeWindow::damage, 1, &LanguageProfileGame::txtDamagePerShot, true},
    {&UpgradeWindow::dps, 2, &LanguageProfileGame::txtDamagePerSec, true},
    {&UpgradeWindow::accuracy, 0, &LanguageProfileGame::txtAccuracy, false},
    {&UpgradeWindow::ammoSpeed, 3, &LanguageProfileGame::txtAmmoSpeed, false},
    {&UpgradeWindow::ammoTurningSpeed, 4, &LanguageProfileGame::txtAmmoTurningSpeed, false},
    {&UpgradeWindow::rotateSpeed, 5, &LanguageProfileGame::txtRotateSpeed, false},
    {&UpgradeWindow::fireRate, 6, &LanguageProfileGame::txtFireRate, true},
    {&UpgradeWindow::heatCapacity, 7, &LanguageProfileGame::txtHeatCapacity, false},
    {&UpgradeWindow::heatPerShot, 8, &LanguageProfileGame::txtHeatPerShot, false},
    {&UpgradeWindow::heatPerSecond, 9, &LanguageProfileGame::txtHeatPerSec, false},
};

// A first-campaign level is being played (not survival, not a match) and it exists.
LevelProfile* CampaignLevel() {
  // Null makes UpdateAttributes fall back to the default station name.
  if (DynamicSpawner::IsSurvival() || MatchHub::Instance()) return nullptr;
  LevelLibrary* library = LevelLibrary::GetInstance();
  return library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
}

}  // namespace

// [SECTION] Opening and closing

void UpgradeWindow::Init() {
  // OnEnable calls this at every opening; without the flag each one would add another thirteen
  // rows to the container. The copies are made in the order of the list below, with the total
  // damage first.
  if (initiated_) return;
  initiated_ = true;
  turretLibrary = TurretLibrary::GetInstance();
  for (engine::Ref<AttributeUI>* row :
       {&totalDamage, &damage, &dps, &accuracy, &ammoSpeed, &ammoTurningSpeed, &rotateSpeed, &fireRate, &heatCapacity,
        &heatPerShot, &heatPerSecond, &stationHull, &stationRepair})
    *row = MakeRow();
}

// The copy is activated explicitly, so the template itself can stay hidden. Without a template or
// container the result is null and the row's reference stays empty, which is why users of a row
// check it first.
AttributeUI* UpgradeWindow::MakeRow() {
  AttributeUI* source = rowTemplate.Get();
  engine::RectTransform* container = statsContainer.Get();
  if (!source || !container) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), container->transform(), false);
  copy->SetActive(true);
  return copy->GetComponent<AttributeUI>();
}

// Lists the same rows as Init, and entries may be null. A new row has to be added in both places,
// or it would stay visible when the selection changes to the station or to nothing.
std::vector<AttributeUI*> UpgradeWindow::Rows() const {
  return {totalDamage.Get(),      damage.Get(),      dps.Get(),          accuracy.Get(),     ammoSpeed.Get(),
          ammoTurningSpeed.Get(), rotateSpeed.Get(), fireRate.Get(),     heatCapacity.Get(), heatPerShot.Get(),
          heatPerSecond.Get(),    stationHull.Get(), stationRepair.Get()};
}

void UpgradeWindow::OnEnable() {
  Init();
  // The second campaign is handled first and returns before PlayerUI is touched; its turret comes
  // from the spot menu instead of a slot index. In all three branches InitSkinView runs before the
  // selection, which needs listSkins and the filled pools.
  if (Campaign2Hub::Instance()) {
    ShowStats();
    InitSkinView();
    SpotMenu* menu = SpotMenu::Menu();
    OpenTurret(menu ? menu->SelectedSpotTurret() : nullptr);
    StartRoutine(ScrollToTopNextFrame());
    return;
  }
  PlayerUI::SetWindowEnabled(true, true);
  if (MatchHub* match = MatchHub::Instance()) {
    NetButtonsState();
    // A subscription is made only while no token is held, and OnDisable resets the token to zero,
    // so opening the window repeatedly never leaves two handlers that would each refresh the rows.
    if (!matchUpgrades_)
      matchUpgrades_ = MatchHub::OnUpgradesChanged.Subscribe([this] { OnMatchUpgrade(); }, this);
    ShowStats();
    InitSkinView();
    // A match that forbids turret upgrades opens on the station instead.
    SwitchNetButton(match->AllowsTurretUpgrades() ? MatchHub::CurrentTurretIndex : kStationButton);
    StartRoutine(ScrollToTopNextFrame());
    return;
  }
  for (int i = 0; i < PlayerController::kSlotCount; ++i) {
    engine::Button* button = SwitchButtonAt(i);
    if (!button) continue;
    // An empty slot's button cannot be pressed. The icon is an image on a child object, so it is
    // given the button's disabled colour by hand.
    button->SetInteractable(static_cast<bool>(PlayerController::turretArray[static_cast<size_t>(i)]));
    if (engine::Image* icon = IconOf(button))
      icon->color = button->interactable() ? engine::Color::white : button->colors.disabledColor;
  }
  if (engine::Image* icon = IconOf(buttonStation.Get())) icon->color = engine::Color::white;
  ShowStats();
  InitSkinView();
  SwitchButton(PlayerController::currentIndex);
  StartRoutine(ScrollToTopNextFrame());
}

// However the window goes (the HUD may close every window at once), its preview camera stops
// drawing over the battle.
void UpgradeWindow::OnDisable() {
  Show(preview, false);
  DestroyPreview();
  MatchHub::OnUpgradesChanged.Unsubscribe(matchUpgrades_);
  matchUpgrades_ = 0;
}

void UpgradeWindow::CloseWindow() {
  SoundManager::GetInstance()->PlayButtonClick();
  PlayerUI::SetWindowEnabled(false, true);
  Show(preview, false);
  // Deactivating the window runs OnDisable, which already removes the preview, so the call after
  // it normally finds no copy left and only clears empty references.
  gameObject()->SetActive(false);
  DestroyPreview();
}

// The references are cleared together with the destroy call, so that later skin choices cannot
// reach a copy that is on its way out.
void UpgradeWindow::DestroyPreview() {
  if (engine::GameObject* shown = turretPreview.Get()) engine::Destroy(shown);
  turretPreview = nullptr;
  previewUpgrade = nullptr;
}

// Selecting already scrolls to the top, but rows switched on during opening can change the
// content's height once the layout is rebuilt, so the position is set again a frame later.
engine::Routine UpgradeWindow::ScrollToTopNextFrame() {
  co_await engine::Wait::NextFrame();
  ScrollToTop();
}

void UpgradeWindow::ScrollToTop() {
  if (engine::ScrollRect* view = scrollRect.Get()) {
    // Leftover momentum would carry the list away from the new position, so it is stopped first.
    // Vertical position 1 is the top and 0 the bottom.
    view->StopMovement();
    view->SetVerticalNormalizedPosition(1);
  }
}

// [SECTION] Pages

void UpgradeWindow::ShowStats() {
  // The button's label names the page it leads to, not the one on show: "skins" while the stats
  // are visible, "upgrades" while the skins are.
  SetText(txtOpenSkins, LanguageManager::GameTexts().butSkins);
  Show(statsView, true);
  Show(skinsView, false);
}

bool UpgradeWindow::skinsShown() const {
  engine::GameObject* page = skinsView.Get();
  return page && page->activeSelf();
}

void UpgradeWindow::ToggleShowSkins() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (skinsShown()) {
    ShowStats();
    return;
  }
  Show(statsView, false);
  Show(skinsView, true);
  // The page starts from the skin the turret wears, so a choice that was tried but not applied
  // earlier is dropped from the preview as well.
  PrepareSkinsPanel();
  SetText(txtOpenSkins, LanguageManager::GameTexts().butUpgrades);
}

// [SECTION] Switching

engine::Button* UpgradeWindow::SwitchButtonAt(int index) const {
  switch (index) {
    case 0:
      return buttonLeft.Get();
    case 1:
      return buttonMiddle.Get();
    case 2:
      return buttonRight.Get();
    // Negative and too large indexes end here too, which matches SwitchButton selecting the
    // station for them.
    default:
      return buttonStation.Get();
  }
}

// The icon is expected on the button's first child. A missing button, a button without children or
// a child without an image gives null, and callers then skip the tint.
engine::Image* UpgradeWindow::IconOf(engine::Button* button) {
  if (!button || button->transform()->childCount() == 0) return nullptr;
  return button->transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

void UpgradeWindow::SwitchButton(int index) {
  // The old icon is reset before the new one is tinted, so pressing the selected button again
  // leaves it highlighted.
  if (engine::Image* last = lastButtonIcon.Get()) last->color = engine::Color::white;
  engine::Image* icon = IconOf(SwitchButtonAt(index));
  if (icon) icon->color = colorSelectedSwitch;
  lastButtonIcon = icon;
  SoundManager::GetInstance()->PlayButtonClick();
  if (index >= kStationButton || index < 0) {
    Show(butOpenSkins, false);
    SetText(txtOpenSkins, LanguageManager::GameTexts().butSkins);
    selectedTurret = nullptr;
    // UpdateAttributes gets null for the station and reads selectedStation itself, so the
    // selection has to be set before that call.
    selectedStation = station;
    UpdateAttributes(nullptr);
    // The station has no skins, so an open skin page gives way to the stats.
    if (skinsShown()) ShowStats();
    PreparePreview();
  } else {
    selectedStation = nullptr;
    // An empty slot leaves both selections null; UpdateAttributes then hides all rows and blanks
    // the name, and PreparePreview makes no copy.
    selectedTurret = PlayerController::turretArray[static_cast<size_t>(index)];
    Show(butOpenSkins, listSkins.has_value());
    UpdateAttributes(selectedTurret.Get());
    PreparePreview();
    if (selectedTurret) PrepareSkinsPanel();
  }
  ScrollToTop();
}

// [SECTION] Rows

void UpgradeWindow::UpdateAttributes(UpgradeTurret* turret) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  std::vector<AttributeUI*> rows = Rows();
  if (turret) {
    SetText(textTurretName, turret->LocalizationName());
    SetText(textBarrelsAmount, texts.txtBarrelsAmount + ": " + std::to_string(turret->BarrelsAmount()));
    // Rows whose purchases change the total damage also receive this window; the others get null.
    // Each row carries its upgrade id and the library's limit for it.
    for (const TurretRow& entry : kTurretRows)
      if (AttributeUI* row = (this->*entry.row).Get())
        row->UpdateData(*turret->Attribute(entry.id), texts.*entry.text, entry.id, Limit(entry.id),
                        entry.ownsTotal ? this : nullptr);
    for (AttributeUI* row : {stationHull.Get(), stationRepair.Get()})
      if (row) row->gameObject()->SetActive(false);
    UpdateTotalDamage();
    return;
  }
  Station* shown = selectedStation.Get();
  // Everything goes off first, so that turret rows from an earlier selection do not remain beside
  // the station's hull and repair.
  for (AttributeUI* row : rows)
    if (row) row->gameObject()->SetActive(false);
  if (!shown) {
    SetText(textTurretName, "");
    SetText(textBarrelsAmount, "");
    return;
  }
  LevelProfile* level = CampaignLevel();
  SetText(textTurretName, level ? level->stationName.GetText() : texts.txtDefStationName);
  SetText(textBarrelsAmount, "");
  // Station upgrades have no limit to pass on, and no window either, since the total damage is a
  // turret's figure.
  if (AttributeUI* row = stationHull.Get())
    row->UpdateData(shown->hull, texts.txtStationHull, Station::kHullUpgradeId, nullptr, nullptr);
  if (AttributeUI* row = stationRepair.Get())
    row->UpdateData(shown->repair, texts.txtStationRepair, Station::kRepairUpgradeId, nullptr, nullptr);
}

// Works from selectedTurret and not from the argument of UpdateAttributes, so callers must store
// the selection before they refresh the rows. With the station selected, or without a library or
// row, it does nothing.
void UpgradeWindow::UpdateTotalDamage() {
  UpgradeTurret* turret = selectedTurret.Get();
  TurretLibrary* catalogue = turretLibrary.Get();
  AttributeUI* row = totalDamage.Get();
  if (!turret || !catalogue || !row) return;
  row->UpdateTotalDamage(turret->DPS, turret->damage, turret->fireRate, catalogue->limitTotalDamage,
                         turret->BarrelsAmount());
}

// Ids from 0 up to the turret's attribute count refer to the turret, the two station ids to the
// station. The result is null when the id does not fit the selection, as with the hull id while a
// turret is selected.
const UpgradeAttr* UpgradeWindow::SelectedAttribute(int upgradeIndex) {
  if (upgradeIndex >= 0 && upgradeIndex < UpgradeTurret::kAttributeCount) {
    UpgradeTurret* turret = selectedTurret.Get();
    return turret ? turret->Attribute(upgradeIndex) : nullptr;
  }
  Station* shown = selectedStation.Get();
  if (!shown) return nullptr;
  if (upgradeIndex == Station::kHullUpgradeId) return &shown->hull;
  if (upgradeIndex == Station::kRepairUpgradeId) return &shown->repair;
  return nullptr;
}

// Null when there is no library, the same value the station rows pass for having no limit.
const TurretStat* UpgradeWindow::Limit(int upgradeIndex) {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  return catalogue ? catalogue->Limit(upgradeIndex) : nullptr;
}

// [SECTION] Buying a level

bool UpgradeWindow::ClickUpgrade(int upgradeIndex) {
  // In a match the purchase only pays; the level comes back from the match for every player.
  const bool fake = MatchHub::Instance() != nullptr;
  UpgradeTurret* turret = selectedTurret.Get();
  Station* shown = selectedStation.Get();
  // Stays false for an unknown id or when nothing fitting is selected, so such a click ends like a
  // refused purchase: the negative sound and a false result.
  bool bought = false;
  if (turret) {
    // These ids are the ones in kTurretRows; a new turret upgrade needs an entry there and a case
    // here.
    switch (upgradeIndex) {
      case 0:
        bought = turret->UpgradeAccuracy(fake);
        break;
      case 1:
        bought = turret->UpgradeDamage(fake);
        break;
      case 2:
        bought = turret->UpgradeDPS(fake);
        break;
      case 3:
        bought = turret->UpgradeAmmoSpeed(fake);
        break;
      case 4:
        bought = turret->UpgradeAmmoTurningSpeed(fake);
        break;
      case 5:
        bought = turret->UpgradeRotateSpeed(fake);
        break;
      case 6:
        bought = turret->UpgradeFireRate(fake);
        break;
      case 7:
        bought = turret->UpgradeHeatCapacity(fake);
        break;
      case 8:
        bought = turret->UpgradeHeatPerShot(fake);
        break;
      case 9:
        bought = turret->UpgradeHeatPerSecond(fake);
        break;
      default:
        break;
    }
  }
  if (shown && upgradeIndex == Station::kHullUpgradeId) bought = shown->UpgradeHull(fake);
  if (shown && upgradeIndex == Station::kRepairUpgradeId) bought = shown->UpgradeRepair(fake);
  if (!bought) {
    SoundManager::GetInstance()->PlayNegative();
    return false;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  PlayerUI::UpdateUI();
  // In a match the level rises when the upgrade comes back, on every player's copy.
  if (MatchHub* match = MatchHub::Instance()) {
    // Only an id that was just bought gets this far, so it is one of the handled turret or station
    // ids. The attribute count separates the two kinds, as in SelectedAttribute.
    const uint8_t id = static_cast<uint8_t>(upgradeIndex);
    if (upgradeIndex < UpgradeTurret::kAttributeCount) match->UpgradeTurretNet(id);
    else match->UpgradeStationNet(id);
  }
  return true;
}

// [SECTION] Preview

void UpgradeWindow::PreparePreview() {
  DestroyPreview();
  Show(preview, true);
  UpgradeTurret* turret = selectedTurret.Get();
  // The preview area stays visible for the station or an empty slot, but no copy is placed in it.
  if (selectedStation || !turret) return;
  previewUpgrade = MakeTurretPreview(turret, previewSpot.Get());
  UpgradeTurret* copy = previewUpgrade.Get();
  if (!copy) return;
  turretPreview = copy->gameObject();
  TurretSkin* worn = turret->GetTurretSkin();
  TurretSkin* shown = copy->GetTurretSkin();
  // The copy is cloned from a turret that already wears its skin, so it takes the default
  // materials recorded by the original instead of relying on what it carries itself. They must be
  // in place before the skin is applied. The worn glow follows later, from PrepareSkinsPanel.
  if (worn && shown && worn->SelectedSkin) {
    shown->SetDefaultMaterials(worn->GetDefaultMaterials());
    copy->ApplySkin(worn->SelectedSkin, worn->UseColor, worn->SkinColor, true);
  }
}

// [SECTION] Skins

SkinElement* UpgradeWindow::GetSkinElement() {
  // Inactive elements count as free. With five pooled elements and three skins, three are switched
  // on again and two stay hidden; with seven skins, two more are cloned and added to the pool.
  for (const auto& entry : skinElements)
    if (SkinElement* element = entry.Get(); element && !element->gameObject()->activeSelf()) {
      element->gameObject()->SetActive(true);
      return element;
    }
  SkinElement* source = skinElement.Get();
  engine::RectTransform* content = skinContent.Get();
  if (!source || !content) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), content->transform(), false);
  copy->SetActive(true);
  auto* element = copy->GetComponent<SkinElement>();
  skinElements.push_back(element);
  return element;
}

namespace {
// Serves both colour rows with the same reuse rule as GetSkinElement. The source is not put into
// the pool, because it is itself the first choice of its row and must not be handed out for a
// listed colour.
ColorElement* PooledColor(std::vector<engine::Ref<ColorElement>>& pool, ColorElement* source,
                          engine::RectTransform* content) {
  for (const auto& entry : pool)
    if (ColorElement* element = entry.Get(); element && !element->gameObject()->activeSelf()) {
      element->gameObject()->SetActive(true);
      return element;
    }
  if (!source || !content) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), content->transform(), false);
  copy->SetActive(true);
  auto* element = copy->GetComponent<ColorElement>();
  pool.push_back(element);
  return element;
}
}  // namespace

ColorElement* UpgradeWindow::GetColorElement() {
  return PooledColor(colorElements, colorElement.Get(), colorContent.Get());
}

ColorElement* UpgradeWindow::GetEmissionElement() {
  return PooledColor(emissionElements, emissionElement.Get(), emissionContent.Get());
}

void UpgradeWindow::InitSkinView() {
  // Switching every pooled element off marks it as free; otherwise each opening would clone a
  // complete new set beside the old one.
  for (const auto& entry : skinElements)
    if (SkinElement* element = entry.Get()) element->gameObject()->SetActive(false);
  for (auto* pool : {&colorElements, &emissionElements})
    for (const auto& entry : *pool)
      if (ColorElement* element = entry.Get()) element->gameObject()->SetActive(false);
  SkinsManager* catalogue = SkinsManager::GetInstance();
  // No value means there is no skin page at all and hides its button. An empty list still counts
  // as a value and keeps the button.
  listSkins = catalogue ? catalogue->GetAvailableSkins() : std::nullopt;
  Show(butOpenSkins, listSkins.has_value());
  // Beyond this check the catalogue cannot be null, because listSkins only gets a value from it.
  if (!listSkins) return;
  for (ScriptableBasicSkin* skin : *listSkins)
    if (SkinElement* element = GetSkinElement()) {
      element->SetSkin(this, skin, skin->iconDefault);
      element->gameObject()->name = skin->name;
    }
  const engine::Color none(0, 0, 0, 1);
  int number = 0;
  if (!catalogue->GetAvailableColors().empty()) {
    if (ColorElement* first = colorElement.Get()) first->SetColor(this, true, none);
    for (const engine::Color& color : catalogue->GetAvailableColors())
      if (ColorElement* element = GetColorElement()) {
        element->SetColor(this, false, color);
        // The counter is raised before use, so names start at "Color1"; the first element, which
        // stands for no colour, is not counted.
        element->gameObject()->name = "Color" + std::to_string(++number);
      }
  }
  std::vector<engine::Color> glows = catalogue->GetAvailableEmission();
  number = 0;
  if (!glows.empty()) {
    // This is only a starting state: UpdateEmissionPanel gives the first element the own glow of a
    // skin that allows a choice.
    if (ColorElement* first = emissionElement.Get()) first->SetColor(this, true, none);
    for (const engine::Color& color : glows)
      if (ColorElement* element = GetEmissionElement()) {
        element->SetColor(this, false, color);
        element->gameObject()->name = "Glow" + std::to_string(++number);
      }
  }
}

void UpgradeWindow::PrepareSkinsPanel() {
  UpgradeTurret* turret = selectedTurret.Get();
  if (!turret) return;
  // The template element doubles as the choice without a skin and shows the turret's own sprite.
  if (SkinElement* none = skinElement.Get()) none->SetSkin(this, nullptr, turret->sprite);
  TurretSkin* worn = turret->GetTurretSkin();
  ScriptableBasicSkin* skin = worn ? worn->SelectedSkin : nullptr;
  // SelectSkin resets the colour to none and the glow to the skin's own, so the worn colour and
  // glow have to be selected after it. Called last, it would wipe them from the page and the
  // preview.
  SelectSkin(skin);
  if (!skin) return;
  SelectColor(!worn->UseColor, worn->SkinColor);
  if (skin->canSelectEmission) SelectEmission(worn->EmissionColor);
}

void UpgradeWindow::UpdateColorsPanel(ScriptableBasicSkin* skin) {
  Show(colorsTitle, skin != nullptr);
  Show(colorsPanel, skin != nullptr);
  if (!skin) return;
  // The choice without a colour shows the skin's default icon, the coloured ones the variant meant
  // for tinting.
  if (ColorElement* none = colorElement.Get()) none->SetIcon(skin->iconDefault);
  for (const auto& entry : colorElements)
    if (ColorElement* element = entry.Get()) element->SetIcon(skin->iconColored);
}

void UpgradeWindow::UpdateEmissionPanel(ScriptableBasicSkin* skin) {
  const bool shown = skin && skin->canSelectEmission;
  Show(emissionTitle, shown);
  Show(emissionPanel, shown);
  if (!shown) return;
  const engine::Color own = skin->GetEmissionColor();
  // Here the first element stands for a real colour, the skin's own glow, so it is set up as one
  // and SelectEmission can find it by comparison.
  if (ColorElement* first = emissionElement.Get()) first->SetColor(this, false, own);
  for (const auto& entry : emissionElements) {
    ColorElement* element = entry.Get();
    if (!element) continue;
    // Elements hidden for the previous skin return before the new comparison. If red was hidden
    // for a skin glowing red and the next one glows blue, red comes back and blue is hidden.
    // Unused pool elements are inactive without this mark and stay off.
    if (element->WasHided()) {
      element->SetColor(this, false, element->SkinColor());
      element->gameObject()->SetActive(true);
    }
    // The skin's own glow is offered by the first element already.
    if (element->gameObject()->activeSelf() && ColorsNearlyEqual(element->SkinColor(), own)) element->Hide();
  }
  if (engine::RectTransform* content = emissionContent.Get()) {
    // Switching the content off and on makes it lay out its elements again after some were hidden
    // or brought back.
    content->gameObject()->SetActive(false);
    content->gameObject()->SetActive(true);
  }
}

void UpgradeWindow::SelectSkin(ScriptableBasicSkin* skin) {
  selectedSkin = skin;
  // A newly chosen skin starts without a colour; selectedColor may keep an old value, which is
  // ignored while this is set.
  selectedNoColor = true;
  if (!skin) {
    if (SkinElement* none = skinElement.Get()) none->Select();
  } else {
    // Inactive elements are skipped because they can still hold a skin from an earlier filling of
    // the page.
    for (const auto& entry : skinElements)
      if (SkinElement* element = entry.Get();
          element && element->gameObject()->activeSelf() && element->Skin() == skin) {
        element->Select();
        break;
      }
  }
  UpdateColorsPanel(skin);
  UpdateEmissionPanel(skin);
  if (UpgradeTurret* copy = previewUpgrade.Get()) copy->ApplySkin(skin, true);
  if (ColorElement* none = colorElement.Get()) none->Select();
  if (ColorElement* own = emissionElement.Get()) own->Select();
  // Replaces the glow left by the previous skin and paints the new one over the skin just applied
  // to the copy. Without a skin the old value remains, but ApplySelectedSkin does not use it then.
  if (skin) SelectEmission(skin->GetEmissionColor());
}

void UpgradeWindow::SelectColor(bool noColor, const engine::Color& color) {
  selectedNoColor = noColor;
  selectedColor = color;
  ColorElement* chosen = noColor ? colorElement.Get() : nullptr;
  // Colours are compared with a tolerance, not exactly. A worn colour that is no longer offered
  // matches no element, so no tab is selected for it, yet the preview still shows it.
  if (!noColor)
    for (const auto& entry : colorElements)
      if (ColorElement* element = entry.Get();
          element && element->gameObject()->activeSelf() && ColorsNearlyEqual(element->SkinColor(), color)) {
        chosen = element;
        break;
      }
  if (chosen) chosen->Select();
  if (UpgradeTurret* copy = previewUpgrade.Get()) {
    copy->ApplySkin(selectedSkin, !noColor, color, true);
    // The glow follows the skin here, as in ApplySelectedSkin, so the chosen glow is what the copy
    // ends up with.
    copy->ApplySkinEmission(selectedEmission);
  }
}

void UpgradeWindow::SelectEmission(const engine::Color& color) {
  selectedEmission = color;
  ColorElement* own = emissionElement.Get();
  // The skin's own glow is tried first, because its duplicate in the row is hidden and the first
  // element stands for it.
  ColorElement* chosen = own && ColorsNearlyEqual(own->SkinColor(), color) ? own : nullptr;
  if (!chosen)
    for (const auto& entry : emissionElements)
      if (ColorElement* element = entry.Get();
          element && element->gameObject()->activeSelf() && ColorsNearlyEqual(element->SkinColor(), color)) {
        chosen = element;
        break;
      }
  if (chosen) chosen->Select();
  if (UpgradeTurret* copy = previewUpgrade.Get()) copy->ApplySkinEmission(color);
}

void UpgradeWindow::ApplySelectedSkin() {
  SoundManager::GetInstance()->PlayButtonClick();
  UpgradeTurret* turret = selectedTurret.Get();
  if (!turret) return;
  turret->ApplySkin(selectedSkin, !selectedNoColor, selectedColor, true);
  // Without a skin the turret's glow is left alone, since selectedEmission may still belong to a
  // skin viewed before.
  if (selectedSkin) turret->ApplySkinEmission(selectedEmission);
}

// [SECTION] The match

void UpgradeWindow::NetButtonsState() {
  MatchHub* match = MatchHub::Instance();
  if (!match) return;
  const bool turrets = match->AllowsTurretUpgrades();
  const int spots = match->SpotsPerPlayer();
  auto show = [](engine::Button* button, bool shown) {
    if (button) button->gameObject()->SetActive(shown);
  };
  // The left button needs only one spot and permission for turret upgrades; the others also need
  // ShowsSwitchTurret. With two spots and both permissions, left and middle appear and right stays
  // hidden.
  show(buttonLeft.Get(), turrets && spots >= 1);
  show(buttonMiddle.Get(), turrets && match->ShowsSwitchTurret() && spots > 1);
  show(buttonRight.Get(), turrets && match->ShowsSwitchTurret() && spots > 2);
  show(buttonStation.Get(), match->AllowsStationUpgrades());
}

void UpgradeWindow::SwitchNetButton(int index) {
  MatchHub* match = MatchHub::Instance();
  if (!match) return;
  // The station is handled as outside a match, so SwitchButton does the whole selection, including
  // the sound and the scrolling.
  if (index >= kStationButton || index < 0) {
    SwitchButton(kStationButton);
    return;
  }
  if (engine::Image* last = lastButtonIcon.Get()) last->color = engine::Color::white;
  engine::Image* icon = IconOf(SwitchButtonAt(index));
  if (icon) icon->color = colorSelectedSwitch;
  lastButtonIcon = icon;
  SoundManager::GetInstance()->PlayButtonClick();
  selectedStation = nullptr;
  // A player may have fewer turrets than there are buttons; an index past the list gives an empty
  // selection instead of reading beyond it.
  selectedTurret = index < static_cast<int>(MatchHub::PlayerTurrets.size())
                       ? MatchHub::PlayerTurrets[static_cast<size_t>(index)]
                       : engine::Ref<UpgradeTurret>();
  const bool skins = listSkins.has_value() && selectedTurret && match->AllowsSkins();
  Show(butOpenSkins, skins);
  if (!selectedTurret && skinsShown()) ShowStats();
  UpdateAttributes(selectedTurret.Get());
  PreparePreview();
  if (selectedTurret) PrepareSkinsPanel();
  ScrollToTop();
}

void UpgradeWindow::ApplyNetSkin() {
  ApplySelectedSkin();
  UpgradeTurret* turret = selectedTurret.Get();
  MatchHub* match = MatchHub::Instance();
  if (!turret || !match) return;
  TurretSkin* worn = turret->GetTurretSkin();
  // The glow is read back after ApplySelectedSkin has run, so the match gets what the turret
  // really wears. This matters without a skin, where the selected glow was not applied.
  const engine::Color emission = worn ? worn->EmissionColor : selectedEmission;
  match->SyncSkin(*turret, selectedSkin, !selectedNoColor, selectedColor, emission);
}

void UpgradeWindow::OnMatchUpgrade() {
  // With the station selected the argument is null, which leads UpdateAttributes to the station's
  // rows. With nothing selected there is nothing to refresh.
  if (selectedTurret || selectedStation) UpdateAttributes(selectedTurret.Get());
}

// [SECTION] The second campaign

void UpgradeWindow::OpenTurret(UpgradeTurret* turret) {
  if (!turret) {
    // The selection is static, so a turret left from an earlier opening has to be cleared when the
    // spot is empty.
    selectedTurret = nullptr;
    selectedStation = nullptr;
    Show(butOpenSkins, false);
    UpdateAttributes(nullptr);
    PreparePreview();
    ScrollToTop();
    return;
  }
  Show(butOpenSkins, listSkins.has_value());
  selectedTurret = turret;
  selectedStation = nullptr;
  UpdateAttributes(turret);
  PreparePreview();
  PrepareSkinsPanel();
  ScrollToTop();
}

void UpgradeWindow::Open2() {
  if (Campaign2Hub* campaign = Campaign2Hub::Instance()) campaign->FullWindow(true);
  // Activation runs OnEnable, which fetches the turret of the selected spot, so the spot must be
  // selected before this call.
  gameObject()->SetActive(true);
}

void UpgradeWindow::CloseWindow2() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (Campaign2Hub* campaign = Campaign2Hub::Instance()) campaign->FullWindow(false);
  Show(preview, false);
  gameObject()->SetActive(false);
  DestroyPreview();
  // The spot menu returns last, once this window is inactive and its preview is gone.
  if (SpotMenu* menu = SpotMenu::Menu()) menu->ReopenOnSelectedSpot();
}

void UpgradeWindow::ApplySelectedSkin2() {
  // The turret gets its skin first, so the menu reopens on a turret that already wears it. This
  // window is not closed here.
  ApplySelectedSkin();
  if (SpotMenu* menu = SpotMenu::Menu()) menu->ReopenOnSelectedSpot();
}

}  // namespace spacetd
