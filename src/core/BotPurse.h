// BotPurse: a computer player of a match as the core sees it: what it has to spend, and what it
// aims at. The bot (IneBot) carries it; the turrets and the station check an upgrade against it
// as they check the player's against the economy, and the rockets of its turret chase its aim.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

struct BotPurse {
  int Credits = 0;
  int Crystals = 0;
  /// The transform the bot aims at now; none while it has no target.
  engine::Ref<engine::Transform> TargetTransform;
};

}  // namespace spacetd
