// EmptyListNote: shown while no row of the list is.
#include "frontend/EmptyListNote.h"

namespace spacetd {

void EmptyListNote::LateUpdate() {
  engine::GameObject* shown = note.Get();
  const engine::Transform* rows = content.Get();
  if (!shown || !rows) return;
  bool empty = true;
  for (int i = 0; i < rows->childCount() && empty; ++i) empty = !rows->GetChild(i)->gameObject()->activeSelf();
  if (shown->activeSelf() != empty) shown->SetActive(empty);
}

}  // namespace spacetd
