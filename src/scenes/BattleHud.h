// The battle scene's heads-up display: the aim cursor, the fire and next-turret buttons, the
// start button, the level and round caption, the round message, the credits and crystals, the
// round's progress and the heat bar; and its windows: the level's story message, the round's
// results and the defeat notice. Everything sits under the canvas "Hud".
#pragma once

namespace spacetd {

class PlayerController;
class SmartCamera;
class Station;
class WaveSpawner;

void BuildBattleHud(PlayerController& hub, SmartCamera& camera, WaveSpawner& spawner, Station* station);

}  // namespace spacetd
