// The match hub lives in multiplayer/LobbyManager.h; this name stays only for the statistics
// record's stand-in, which still includes it.
#pragma once
#include "multiplayer/LobbyManager.h"
