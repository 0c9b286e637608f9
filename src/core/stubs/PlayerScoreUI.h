// PlayerScoreUI: stand-in for the second campaign's score row until that campaign lands: the
// row's number, nickname, score, round and the ship's module and turret codes as text, with a
// highlight for the local player.
#pragma once
#include <string>

#include "leaderboards/DreamloPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class PlayerScoreUI : public engine::Component {
  ENGINE_COMPONENT(PlayerScoreUI)
 public:
  engine::Ref<engine::Text> textNumber, textName, textScore, textRound, textShip;
  engine::Ref<engine::GameObject> highlight;

  void SetPlayer(int position, bool isLocal, const DreamloPlayer& player) {
    Set(textNumber, std::to_string(position + 1) + ".");
    Set(textName, player.nickName);
    Set(textScore, std::to_string(player.score));
    Set(textRound, "Round " + std::to_string(player.round + 1));
    Set(textShip, player.modules + " " + player.turrets);
    if (engine::GameObject* mark = highlight.Get()) mark->SetActive(isLocal);
    gameObject()->SetActive(true);
  }

 private:
  static void Set(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* label = text.Get()) label->text = value;
  }
};

}  // namespace spacetd
