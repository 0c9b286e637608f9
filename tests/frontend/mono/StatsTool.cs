// Test helper run by StatsInteropTests: builds sample round statistics, writes them with
// BinaryFormatter, reads statistics files back, and prints them as text (one line per record)
// for the C++ side to compare.
//   StatsTool print <case>          the sample, straight from its objects
//   StatsTool write <case> <file>   the sample, serialised
//   StatsTool read <file>           a serialised file, deserialised then printed
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using static ToolText;

public static class StatsTool {
  public static int Main(string[] args) {
    return ToolDriver.Run<CampaignStats>("StatsTool", args, Build,
                                  (output, stats) => new Printer(output).Stats(stats));
  }

  // [SECTION] The samples; StatsInteropTests.cpp builds the same ones in C++.
  static RoundStat Stat(string device, string nick, int killed, float accuracy, float time, int score) {
    return new RoundStat { device_id = device, nickName = nick, killed = killed, accuracy = accuracy, time = time, score = score };
  }

  static CampaignStats Build(string name) {
    switch (name) {
      case "full": return Full();
      case "empty": return new CampaignStats();
      default: throw new ArgumentException("unknown case " + name);
    }
  }

  // A first result kept in three places, a round with a null entry before it, an online best
  // without a device id, an empty level, and a survival list with a missing difficulty.
  static CampaignStats Full() {
    var first = Stat("dev-1", "Пилот", 12, 0.75f, 61.5f, 1200);
    var round0 = new RoundStats { best = first, myBest = first, last = first };
    var round2 = new RoundStats {
      best = Stat(null, "Ace", 30, 0.5f, 120.25f, 9000),
      myBest = Stat("dev-1", "Пилот", 20, 0.125f, 90f, 4000),
      last = Stat("dev-1", "Pilot", 0, 0f, 0f, 0),
    };
    var level0 = new LevelStats { roundList = new List<RoundStats> { round0, null, round2, new RoundStats() } };
    var survive1 = new LevelStats { roundList = new List<RoundStats> { new RoundStats { best = Stat("", "Nobody", 1, 1f, 2f, -5) } } };
    return new CampaignStats {
      levelList = new List<LevelStats> { level0, new LevelStats() },
      surviveList = new List<LevelStats> { null, survive1 },
    };
  }

  // [SECTION] Text form: every record, nulls as "null", floats round-trip, a record met again as "same as" its first place.
  sealed class Printer {
    readonly TextWriter output;
    readonly List<KeyValuePair<object, string>> seen = new List<KeyValuePair<object, string>>();

    public Printer(TextWriter output) { this.output = output; }

    void Line(string path, string value) { output.WriteLine(path + "=" + value); }

    public void Stats(CampaignStats stats) {
      Levels("levelList", stats.levelList);
      Levels("surviveList", stats.surviveList);
    }

    void Levels(string path, List<LevelStats> levels) {
      Line(path + ".count", levels == null ? "null" : levels.Count.ToString(CultureInfo.InvariantCulture));
      if (levels == null) return;
      for (int i = 0; i < levels.Count; ++i) {
        string at = path + "[" + i + "]";
        LevelStats level = levels[i];
        if (level == null) { Line(at, "null"); continue; }
        Line(at + ".roundList.count", level.roundList == null ? "null" : level.roundList.Count.ToString(CultureInfo.InvariantCulture));
        if (level.roundList == null) continue;
        for (int k = 0; k < level.roundList.Count; ++k) Round(at + ".roundList[" + k + "]", level.roundList[k]);
      }
    }

    void Round(string path, RoundStats round) {
      if (round == null) { Line(path, "null"); return; }
      Stat(path + ".best", round.best);
      Stat(path + ".myBest", round.myBest);
      Stat(path + ".last", round.last);
    }

    void Stat(string path, RoundStat s) {
      if (s == null) { Line(path, "null"); return; }
      foreach (var entry in seen) {
        if (ReferenceEquals(entry.Key, s)) { Line(path, "same as " + entry.Value); return; }
      }
      seen.Add(new KeyValuePair<object, string>(s, path));
      Line(path, Text(s.device_id) + " " + Text(s.nickName) + " " + s.killed + " " + Number(s.accuracy) + " " +
           Number(s.time) + " " + s.score);
    }
  }
}
