// NotifyWindow: the notice of newly unlocked turrets and skins, one tile (NotifyItem) each; with
// more tiles than fit it scrolls through them by itself. The scene hub fills and opens it.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "rounds/GameWindow.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ScriptableBasicSkin;
class UpgradeTurret;

enum class ENotifyItemType { Turret = 0, Skin = 1 };

class NotifyItem : public engine::Component {
  ENGINE_COMPONENT(NotifyItem)
 public:
  engine::Color defaultColor{0.2f, 0.35f, 0.6f, 1};
  engine::Ref<engine::Image> imageFlash, imageItem, imageSkin;
  engine::Ref<engine::Text> textType, textName;

  void UpdateItem(ENotifyItemType type, const std::string& sprite, const std::string& name) {
    UpdateItem(type, defaultColor, sprite, name);
  }
  void UpdateItem(ENotifyItemType type, engine::Color flashColor, const std::string& sprite, const std::string& name);
  static std::string GetItemTypeText(ENotifyItemType type);
};

class NotifyWindow : public GameWindow {
  ENGINE_COMPONENT(NotifyWindow)
 public:
  engine::Ref<engine::GameObject> itemTemplate;
  engine::Ref<engine::RectTransform> content;
  engine::Ref<engine::ScrollRect> scrollRect;
  float delayScroll = 0.25f;
  float scrollTimePerItem = 0.5f;
  float tileWidth = 190;

  bool HasItems() const { return hasItems_; }
  bool JustLoaded = false;

  void ClearItems();
  void AddTurret(const UpgradeTurret& turret);
  /// Adds the skins that still want a notice and marks them as told.
  void CheckSkins();
  void AddSkin(const ScriptableBasicSkin& skin);

  void OnEnable() override;
  void OnDisable() override;

 private:
  NotifyItem* NewTile();
  engine::Routine AutoScroll(int childs);
  bool hasItems_ = false;
};

}  // namespace spacetd
