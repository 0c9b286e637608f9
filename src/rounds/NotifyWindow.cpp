// NotifyWindow and its tiles.
#include "rounds/NotifyWindow.h"

#include "core/ScriptableBasicSkin.h"
#include "core/SkinsManager.h"
#include "core/SoundManager.h"
#include "core/UpgradeTurret.h"
#include "frontend/LanguageManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"
#include "rounds/PlayerUI.h"

namespace spacetd {

// Shows newly unlocked turrets and skins as a row of tiles copied from a hidden template. A caller
// clears the old tiles, adds the new ones and only then activates the window, because opening
// counts the tiles to choose between a centred and a left-aligned row. Opening also starts a
// routine that waits and then scrolls a long row from left to right.
std::string NotifyItem::GetItemTypeText(ENotifyItemType type) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  switch (type) {
    case ENotifyItemType::Turret: return texts.txtTypeTurret;
    case ENotifyItemType::Skin: return texts.txtTypeSkin;
  }
  return "";
}

// One tile carries two pictures, one for turrets and one for skins, and only the one matching the
// type is shown.
void NotifyItem::UpdateItem(ENotifyItemType type, engine::Color flashColor, const std::string& sprite, const std::string& name) {
  if (engine::Image* flash = imageFlash.Get()) flash->color = flashColor;
  const bool skin = type == ENotifyItemType::Skin;
  if (engine::Image* item = imageItem.Get()) {
    item->gameObject()->SetActive(!skin);
    if (!skin) item->sprite = sprite;
  }
  if (engine::Image* image = imageSkin.Get()) {
    image->gameObject()->SetActive(skin);
    if (skin) image->sprite = sprite;
  }
  if (engine::Text* text = textType.Get()) text->text = GetItemTypeText(type);
  if (engine::Text* text = textName.Get()) {
    text->gameObject()->SetActive(!name.empty());
    text->text = name;
  }
  // Skins are added with an empty name, so their tile object is named after its sprite.
  gameObject()->name = name.empty() ? sprite : name;
}

void NotifyWindow::ClearItems() {
  hasItems_ = false;
  engine::GameObject* source = itemTemplate.Get();
  if (source) source->SetActive(false);
  engine::RectTransform* holder = content.Get();
  if (!holder) return;
  engine::Transform* parent = holder->transform();
  // Counts down because detaching a child shortens the list; going up would skip the child that
  // moves into the freed place.
  for (int i = parent->childCount(); i-- > 0;) {
    engine::GameObject* child = parent->GetChild(i)->gameObject();
    if (child == source) continue;
    // Off the list at once, so that new tiles line up from the start.
    child->transform().SetParent(nullptr);
    engine::Destroy(child);
  }
}

// Adds a visible tile at the right end and widens the content to fit. Returns null when the
// template or holder is missing, and the item is then skipped.
NotifyItem* NotifyWindow::NewTile() {
  engine::GameObject* source = itemTemplate.Get();
  engine::RectTransform* holder = content.Get();
  if (!source || !holder) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source, holder->transform(), false);
  // The new copy is already counted. For the third tile there are four children, so index is 2,
  // the centre lies at 190 * 2.5 = 475 and the content becomes 570 wide.
  const int index = holder->transform()->childCount() - 2;  // the template is the first child
  if (auto* rect = engine::RectTransform::Of(copy))
    rect->SetAnchoredPosition({tileWidth * (static_cast<float>(index) + 0.5f), rect->anchoredPosition().y});
  engine::Vector2 size = holder->sizeDelta();
  size.x = tileWidth * static_cast<float>(index + 1);
  holder->SetSizeDelta(size);
  copy->SetActive(true);
  hasItems_ = true;
  return copy->GetComponent<NotifyItem>();
}

void NotifyWindow::AddTurret(const UpgradeTurret& turret) {
  if (NotifyItem* tile = NewTile()) tile->UpdateItem(ENotifyItemType::Turret, turret.sprite, turret.localization.GetText());
}

void NotifyWindow::AddSkin(const ScriptableBasicSkin& skin) {
  if (NotifyItem* tile = NewTile()) tile->UpdateItem(ENotifyItemType::Skin, skin.iconDefault, "");
}

void NotifyWindow::CheckSkins() {
  SkinsManager* skins = SkinsManager::GetInstance();
  if (!skins) return;
  if (auto list = skins->GetNotifySkins())
    for (ScriptableBasicSkin* skin : *list) {
      AddSkin(*skin);
      // Marked as soon as its tile is requested, so the same skin is not announced again.
      skin->SetNotified();
    }
}

void NotifyWindow::OnEnable() {
  GameWindow::OnEnable();
  engine::RectTransform* holder = content.Get();
  // The hidden template is counted too: two tiles give 3 and stay centred, while three tiles give
  // 4 and start from the left.
  const int childs = holder ? holder->transform()->childCount() : 0;
  // A few tiles stand in the middle; more start from the left and scroll.
  if (holder) {
    const engine::Vector2 corner = childs < 4 ? engine::Vector2{0.5f, 1} : engine::Vector2{0, 1};
    holder->SetAnchors(corner, corner);
    holder->SetPivot(corner);
    holder->SetAnchoredPosition({0, 0});
  }
  StartRoutine(AutoScroll(childs));
}

void NotifyWindow::OnDisable() {
  GameWindow::OnDisable();
  // The longer wait applies to a single opening, so the flag has to be set again before the next
  // one.
  JustLoaded = false;
}

engine::Routine NotifyWindow::AutoScroll(int childs) {
  co_await engine::Wait::NextFrame();
  engine::ScrollRect* scroll = scrollRect.Get();
  if (scroll) scroll->SetHorizontalNormalizedPosition(0);
  co_await engine::Wait::Seconds(JustLoaded ? 2.0f : delayScroll);
  if (childs <= 3 || !scroll) co_return;
  // Scrolling time grows with the row: five tiles and the template give 6, so 0.5 * 3 = 1.5
  // seconds.
  const float maxTime = scrollTimePerItem * static_cast<float>(childs - 3);
  for (float t = 0; t < maxTime;) {
    scroll->SetHorizontalNormalizedPosition(t / maxTime);
    // One frame at a time, on real time.
    co_await engine::Wait::NextFrame();
    t += engine::Time::unscaledDeltaTime();
  }
  // The loop ends without drawing the end position, so it is set exactly here.
  scroll->SetHorizontalNormalizedPosition(1);
}

}  // namespace spacetd
