// ShipSetup: one designer row of the warp-gate spawner's ship list: what a wave of this ship kind
// costs, how big it may be, how likely it is drawn, whether it flies as a flock or from one gate,
// and the delays between its ships (shrinking with the level). A row's place in the list is its
// ship type, the ship manager's pool.
#pragma once

namespace engine {
class JsonReader;
}

namespace spacetd {

struct ShipSetup {
  // [SECTION] Designer data
  bool spawnOnGateDeath = true;
  float shipPoints = 1;
  int minShipAmount = 2;
  bool useLimit = true;
  int maxShipAmount = 10;
  bool useFlock = false;
  float chanceToSpawn = 1;
  bool onlySameGate = false;
  float minDelay = 1, maxDelay = 2;
  bool delayByLevel = true;
  float delayMultiplier = 1;
  float limitMinDelay = 0.5f, limitMaxDelay = 1;

  // [SECTION] Run-time
  int level = 0;
  float MinDelay = 1, MaxDelay = 2;

  /// The delays for a match level.
  void Init(int matchLevel);
  /// A random delay between MinDelay and MaxDelay.
  float SpawnDelay() const;
  /// The wave size for a budget: the budget's ship count, capped, drawn from the smallest wave up
  /// to (not including) it; the smallest wave when the budget buys fewer.
  int WaveSize(float wavePoints) const;

  void Load(const engine::JsonReader& reader);
};

}  // namespace spacetd
