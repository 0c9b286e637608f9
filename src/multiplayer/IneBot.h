// IneBot: a computer player that fills a free place of a match: its place (bot index), purse and
// statistics line. Its aiming and buying come with the bots' own rules.
#pragma once
#include "core/BotPurse.h"
#include "multiplayer/MatchStats.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class IneBot : public engine::Component, public BotPurse {
  ENGINE_COMPONENT(IneBot)
 public:
  /// Bots act only while this is set; the mode's start clears it and the bot check sets it again.
  static bool botsAllowed;

  int BotIndex = 0;
  // Credits and Crystals are the BotPurse's.
  /// Set aside (a player took its place); a suspended bot does nothing.
  bool suspended = false;
  MatchStats stats;

  /// Takes its place and name, then switches its object on.
  void Init(int botIndex, int playerCount);
};

}  // namespace spacetd
