// The game's save records as C# classes, so the interop tests can hand save files to .NET's own
// BinaryFormatter and back: no namespace, fields in the game's declaration order.
using System;
using System.Collections.Generic;

[Serializable]
public class SerializableColor {
  public float[] colorStore = new float[] { 1f, 1f, 1f, 1f };
}

[Serializable]
public class Notifier {
  private List<string> listTags = new List<string>();

  public List<string> Tags { get { return listTags; } set { listTags = value; } }
}

[Serializable]
public class TurretState {
  public bool isEnabled;
  public string turretName;
  public int lvlAccuracy;
  public int lvlDamage;
  public int lvlDPS;
  public int lvlAmmoSpeed;
  public int lvlAmmoTurningSpeed;
  public int lvlRotateSpeed;
  public int lvlFireRate;
  public int lvlHeatCapacity;
  public int lvlHeatPerShot;
  public int lvlHeatPerSecond;
  public string skinName;
  public bool useColor;
  public SerializableColor skinColor;
  public SerializableColor emissionColor;
  public int slotId;
}

[Serializable]
public class RoundScores {
  public int round;
  public int scores;
  public int killed;
  public float accuracy;
  public float time;
}

[Serializable]
public class CampaignState {
  public int level;
  public bool transitionStarted;
  public bool transitionFinished;
  public List<RoundScores> listScores = new List<RoundScores>();
}

[Serializable]
public class TaskState {
  public string name;
  public int level;
  public int value;
  public int totalValue;
}

[Serializable]
public class DynSpawnerData {
  public int profileIndex;
  public float difficult;
  public float prevRealDps;
  public int round;
  public float spawnPoints;
  public float goldMultiplier;
  public float goldFactor;
  public float hpInc;
  public float hpMultiplier;
  public float pointsBase;
  public float pointsMultiplier;
}

[Serializable]
public abstract class PlayerStateBase {
  public string name;
  public string nickName;
  public string dateTime;
  public int credits;
  public int crystals;
  public int scores;
  public int level;
  public int round;
  public string firstVersion;
  public string currentVersion;
  public bool autoSave;
  public bool roundFinished;
}

[Serializable]
public class PlayerState : PlayerStateBase {
  public int maxHealth;
  public int maxLevel;
  public int maxRound;
  public int turretIndex;
  public Notifier notifier;
  public int lvlStationHull;
  public int lvlStationRegen;
  public List<TurretState> listTurrets;
  public DynSpawnerData dynSpawner;
  public List<CampaignState> campaignStates;
  public List<TurretState> inventory;
  public List<TaskState> tasks;
}

[Serializable]
public class PlayerStateList {
  public List<PlayerState> stateList = new List<PlayerState>();
}
