// BotPurse: what a computer player of a match has to spend. The bot (IneBot) carries it; the
// turrets and the station check an upgrade against it as they check the player's against the
// economy.
#pragma once

namespace spacetd {

struct BotPurse {
  int Credits = 0;
  int Crystals = 0;
};

}  // namespace spacetd
