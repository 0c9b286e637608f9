// WikiItem: one shown wiki entry: its picture and text, or the lock picture and the lock note.
#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace spacetd {

class ScriptableWiki;

class WikiItem : public engine::Component {
  ENGINE_COMPONENT(WikiItem)
 public:
  engine::Ref<engine::GameObject> lockObject;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Text> lockedText;
  engine::Ref<engine::Image> image;
  std::string lockSprite = "InlineSprites/no";

  void Init(const ScriptableWiki& entry);
};

}  // namespace spacetd
