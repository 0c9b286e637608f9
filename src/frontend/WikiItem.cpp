// WikiItem.
#include "frontend/WikiItem.h"

#include "frontend/ScriptableWiki.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace spacetd {

// Fills an item from an entry, setting both the locked and the unlocked look on each call, so a
// reused item keeps nothing of its former entry.
void WikiItem::Init(const ScriptableWiki& entry) {
  const bool locked = entry.IsLocked();
  if (engine::Text* body = text.Get()) {
    body->text = entry.text.GetText();
    // Locked text is still assigned but fully transparent.
    body->color.a = locked ? 0.0f : 1.0f;
  }
  if (engine::Text* note = lockedText.Get()) note->text = entry.lockText.GetText();
  if (engine::GameObject* lock = lockObject.Get()) lock->SetActive(locked);
  if (engine::Image* picture = image.Get()) picture->sprite = locked ? lockSprite : entry.sprite;
}

}  // namespace spacetd
