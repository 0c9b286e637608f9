// Top100Item: the simple row of the top-100 window: number, score and nickname, a level text
// kept hidden, and a flash that marks the local player's row.
#pragma once
#include <string>

#include "leaderboards/DreamloPlayer.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class Top100Item : public engine::Component {
  ENGINE_COMPONENT(Top100Item)
 public:
  engine::Ref<engine::Text> textNumber, textScore, textName, textLevel;
  engine::Ref<engine::GameObject> flash;

  void SetInfo(int number, const DreamloPlayer& player, bool isLocal);
  void SetHighlight(bool isLocal);
};

}  // namespace spacetd
