// IneBot.
#include "multiplayer/IneBot.h"

namespace spacetd {

bool IneBot::botsAllowed = false;

void IneBot::Init(int botIndex, int playerCount) {
  BotIndex = botIndex;
  stats = MatchStats::ForBot(botIndex, MatchStats::BotName(botIndex - playerCount));
  gameObject()->name = "Bot " + stats.nickName;
  gameObject()->SetActive(true);
}

}  // namespace spacetd
