// The second campaign's save records as C# classes, so the interop tests can hand "saves2.bin"
// to .NET's own BinaryFormatter and back: fields in the game's declaration order. Compiled with
// the first campaign's classes (PlayerStateBase, TurretState, SerializableColor).
using System;
using System.Collections.Generic;

[Serializable]
public class TurretState2 : TurretState {
  public List<int> priorities;
}

namespace Tavro {

[Serializable]
public class PlayerStatsState {
  public string nickName;
  public int shots;
  public int ammoHits;
  public float laserHits;
  public int kills;
  public float damageDealt;
}

[Serializable]
public class PowerState {
  public float damageValue;
  public float repairValue;
  public float coolingValue;
  public int level;
}

[Serializable]
public class SpawnerState {
  public float healthFactor;
  public float damageFactor;
  public int adjustLevel;
}

[Serializable]
public class ModuleState {
  public string name;
  public bool isDamaged;
  public float health;
  public int hullLevel;
  public List<TurretState2> listTurrets = new List<TurretState2>();
}

[Serializable]
public class ModulesState {
  public int maxModules;
  public SerializableColor mainColor;
  public SerializableColor secondaryColor;
  public List<ModuleState> modules = new List<ModuleState>();
}

[Serializable]
public class CampaignState : PlayerStateBase {
  public PlayerStatsState stats = new PlayerStatsState();
  public List<TurretState2> inventory;
  public PowerState PowerState;
  public SpawnerState SpawnerState;
  public ModulesState modulesState;
}

[Serializable]
public class CampaignStateList {
  public List<CampaignState> statesList = new List<CampaignState>();
}

}
