// The round statistics records as C# classes, so the interop tests can hand "stats.bin" to
// .NET's own BinaryFormatter and back: no namespace, fields in the game's declaration order.
using System;
using System.Collections.Generic;

[Serializable]
public class RoundStat {
  public string device_id;
  public string nickName;
  public int killed;
  public float accuracy;
  public float time;
  public int score;
}

[Serializable]
public class RoundStats {
  public RoundStat best;
  public RoundStat myBest;
  public RoundStat last;
}

[Serializable]
public class LevelStats {
  public List<RoundStats> roundList = new List<RoundStats>();
}

[Serializable]
public class CampaignStats {
  public List<LevelStats> levelList = new List<LevelStats>();
  public List<LevelStats> surviveList = new List<LevelStats>();
}
