// GameOverPlayer: stand-in for the match results row until the match results land: a board row
// with its number, nickname and score, the accuracy and kill columns for multiplayer entries,
// and a highlight for the local player.
#pragma once
#include <string>

#include "leaderboards/DreamloPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class GameOverPlayer : public engine::Component {
  ENGINE_COMPONENT(GameOverPlayer)
 public:
  engine::Ref<engine::Text> textNumber, textName, textScore, textAccuracy, textKills;
  engine::Ref<engine::GameObject> highlight;

  void SetPlayer(int number, const DreamloPlayer& player, bool isLocal, bool multiplayer) {
    Set(textNumber, std::to_string(number) + ".");
    Set(textName, player.nickName);
    Set(textScore, std::to_string(player.score));
    Set(textAccuracy, std::to_string(player.accuracy) + "%");
    Set(textKills, std::to_string(player.killed));
    Show(textAccuracy, multiplayer);
    Show(textKills, multiplayer);
    if (engine::GameObject* mark = highlight.Get()) mark->SetActive(isLocal);
    gameObject()->SetActive(true);
  }

 private:
  static void Set(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* label = text.Get()) label->text = value;
  }
  static void Show(const engine::Ref<engine::Text>& text, bool on) {
    if (engine::Text* label = text.Get()) label->gameObject()->SetActive(on);
  }
};

}  // namespace spacetd
