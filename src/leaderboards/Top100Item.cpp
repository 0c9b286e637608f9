// The top-100 window's simple row.
#include "leaderboards/Top100Item.h"

namespace spacetd {

// Fills one board row from a player's entry and then switches the row on; label references that
// are not set are skipped.
void Top100Item::SetInfo(int number, const DreamloPlayer& player, bool isLocal) {
  if (engine::Text* label = textNumber.Get()) label->text = std::to_string(number) + ".";
  if (engine::Text* label = textScore.Get()) label->text = std::to_string(player.score);
  if (engine::Text* label = textName.Get()) label->text = player.nickName;
  if (engine::Text* label = textLevel.Get()) {
    // The level text is filled even though its object is hidden straight after.
    label->text = player.GetData();
    label->gameObject()->SetActive(false);
  }
  // Number 3 with score 1200 and nickname Ann names the object "3 1200 Ann".
  gameObject()->name = std::to_string(number) + " " + std::to_string(player.score) + " " + player.nickName;
  SetHighlight(isLocal);
  gameObject()->SetActive(true);
}

void Top100Item::SetHighlight(bool isLocal) {
  if (engine::GameObject* mark = flash.Get()) mark->SetActive(isLocal);
}

}  // namespace spacetd
