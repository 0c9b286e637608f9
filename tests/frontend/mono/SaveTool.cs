// Test helper run by SaveInteropTests: builds sample save lists, writes them with BinaryFormatter,
// reads save files back, and prints a list as text (one line per field) for the C++ side to compare.
//   SaveTool print <case>          the sample list, straight from its objects
//   SaveTool write <case> <file>   the sample list, serialised
//   SaveTool read <file>           a serialised list, deserialised then printed
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using static ToolText;

public static class SaveTool {
  public static int Main(string[] args) {
    return ToolDriver.Run<PlayerStateList>("SaveTool", args, Build,
                                  (output, list) => new Printer(output).List(list));
  }

  // [SECTION] The sample lists; SaveSamples.h builds the same ones in C++.
  static PlayerStateList Build(string name) {
    switch (name) {
      case "full": return new PlayerStateList { stateList = new List<PlayerState> { Campaign(), Survival() } };
      case "single": return new PlayerStateList { stateList = new List<PlayerState> { Single() } };
      case "empty": return new PlayerStateList();
      default: throw new ArgumentException("unknown case " + name);
    }
  }

  static SerializableColor Color(float r, float g, float b, float a) {
    return new SerializableColor { colorStore = new float[] { r, g, b, a } };
  }

  static TurretState Turret(string name, int first, string skin, SerializableColor skinColor, SerializableColor emission, int slot) {
    return new TurretState {
      isEnabled = true, turretName = name, lvlAccuracy = first, lvlDamage = first + 1, lvlDPS = first + 2,
      lvlAmmoSpeed = first + 3, lvlAmmoTurningSpeed = first + 4, lvlRotateSpeed = first + 5, lvlFireRate = first + 6,
      lvlHeatCapacity = first + 7, lvlHeatPerShot = first + 8, lvlHeatPerSecond = first + 9,
      skinName = skin, useColor = skin != null, skinColor = skinColor, emissionColor = emission, slotId = slot,
    };
  }

  // A manual first-campaign save: Cyrillic texts, a colour shared by two turrets and the inventory,
  // an empty slot, best rounds, an inventory and tasks.
  static PlayerState Campaign() {
    var gold = Color(1f, 0.5f, 0f, 1f);
    var glow = Color(0.25f, 0.75f, 1f, 0.5f);
    var hydra = Turret("Hydra", 1, "Золото", gold, glow, 0);
    var zeus = Turret("Зевс", 0, "Gold", gold, null, 0);
    var mounted = Turret("Hydra", 1, "Золото", gold, glow, 1);
    var spare = Turret("MAC", 2, null, null, null, 0);
    var notifier = new Notifier();
    notifier.Tags = new List<string> { "event_Начало", "turret_Hydra", "skin_Gold" };
    return new PlayerState {
      name = "Моё сохранение", nickName = "Пилот", dateTime = "2024-03-01 12:30:00", credits = 1500, crystals = 40,
      scores = 98765, level = 2, round = 5, firstVersion = "1.2", currentVersion = "1.3", autoSave = false, roundFinished = false,
      maxHealth = 1000, maxLevel = 3, maxRound = 1, turretIndex = 1, notifier = notifier, lvlStationHull = 2, lvlStationRegen = 1,
      listTurrets = new List<TurretState> { hydra, new TurretState(), zeus },
      dynSpawner = null,
      campaignStates = new List<CampaignState> {
        new CampaignState { level = 0, listScores = new List<RoundScores> {
          new RoundScores { round = 0, scores = 120, killed = 14, accuracy = 0.875f, time = 61.5f },
          new RoundScores { round = 1, scores = -3, killed = 0, accuracy = 0f, time = 0.25f } } },
        new CampaignState { level = 1, transitionStarted = true },
      },
      inventory = new List<TurretState> { mounted, spare },
      tasks = new List<TaskState> { new TaskState { name = "KillFighters", level = 2, value = 30, totalValue = 250 },
                                    new TaskState { name = null, level = 0, value = 0, totalValue = 0 } },
    };
  }

  // A survival autosave: nulls where a save may have them.
  static PlayerState Survival() {
    var notifier = new Notifier();
    notifier.Tags = null;
    return new PlayerState {
      name = "Before start", nickName = null, dateTime = "2024-02-29 23:59:59", credits = -7, crystals = 0, scores = 2147483647,
      level = 0, round = 7, firstVersion = null, currentVersion = "1.3", autoSave = true, roundFinished = true,
      maxHealth = 0, maxLevel = 0, maxRound = 0, turretIndex = 0, notifier = notifier, lvlStationHull = 0, lvlStationRegen = 0,
      listTurrets = new List<TurretState> { Turret("Ladybug", 5, null, null, null, 0) },
      dynSpawner = new DynSpawnerData { profileIndex = 1, difficult = 12.5f, prevRealDps = 33.25f, round = 7, spawnPoints = 21f,
                                        goldMultiplier = 1.5f, goldFactor = 0.25f, hpInc = 10f, hpMultiplier = 1.25f,
                                        pointsBase = 2f, pointsMultiplier = 1.125f },
      campaignStates = null, inventory = null, tasks = new List<TaskState>(),
    };
  }

  static PlayerState Single() {
    return new PlayerState {
      name = "Solo", nickName = "A", dateTime = "2023-12-31 08:00:00", notifier = new Notifier(),
      listTurrets = new List<TurretState>(), tasks = new List<TaskState>(),
    };
  }

  // [SECTION] Text form: every field, nulls as "null", floats round-trip, a record met again as "same as" its first place.
  sealed class Printer {
    readonly TextWriter output;
    readonly List<KeyValuePair<object, string>> seen = new List<KeyValuePair<object, string>>();

    public Printer(TextWriter output) { this.output = output; }

    void Line(string path, string value) { output.WriteLine(path + "=" + value); }


    // True when the record was printed before (and says where); otherwise remembers it.
    bool Again(string path, object record) {
      foreach (var entry in seen) {
        if (ReferenceEquals(entry.Key, record)) {
          Line(path, "same as " + entry.Value);
          return true;
        }
      }
      seen.Add(new KeyValuePair<object, string>(record, path));
      return false;
    }

    bool Count<T>(string path, List<T> list) {
      Line(path + ".count", list == null ? "null" : list.Count.ToString(CultureInfo.InvariantCulture));
      return list != null;
    }

    public void List(PlayerStateList list) {
      if (!Count("stateList", list.stateList)) return;
      for (int i = 0; i < list.stateList.Count; ++i) State("stateList[" + i + "]", list.stateList[i]);
    }

    void State(string path, PlayerState s) {
      if (s == null) { Line(path, "null"); return; }
      if (Again(path, s)) return;
      Line(path + ".name", Text(s.name));
      Line(path + ".nickName", Text(s.nickName));
      Line(path + ".dateTime", Text(s.dateTime));
      Line(path + ".money", s.credits + " " + s.crystals + " " + s.scores);
      Line(path + ".progress", s.level + " " + s.round + " " + s.maxLevel + " " + s.maxRound);
      Line(path + ".versions", Text(s.firstVersion) + " " + Text(s.currentVersion));
      Line(path + ".flags", Flag(s.autoSave) + " " + Flag(s.roundFinished));
      Line(path + ".station", s.maxHealth + " " + s.lvlStationHull + " " + s.lvlStationRegen + " " + s.turretIndex);
      Notifier(path + ".notifier", s.notifier);
      Turrets(path + ".listTurrets", s.listTurrets);
      Spawner(path + ".dynSpawner", s.dynSpawner);
      if (Count(path + ".campaignStates", s.campaignStates)) {
        for (int i = 0; i < s.campaignStates.Count; ++i) Campaign(path + ".campaignStates[" + i + "]", s.campaignStates[i]);
      }
      Turrets(path + ".inventory", s.inventory);
      if (Count(path + ".tasks", s.tasks)) {
        for (int i = 0; i < s.tasks.Count; ++i) {
          TaskState t = s.tasks[i];
          Line(path + ".tasks[" + i + "]", t == null ? "null" : Text(t.name) + " " + t.level + " " + t.value + " " + t.totalValue);
        }
      }
    }

    void Notifier(string path, Notifier n) {
      if (n == null) { Line(path, "null"); return; }
      if (Again(path, n)) return;
      if (!Count(path + ".listTags", n.Tags)) return;
      for (int i = 0; i < n.Tags.Count; ++i) Line(path + ".listTags[" + i + "]", Text(n.Tags[i]));
    }

    void Turrets(string path, List<TurretState> turrets) {
      if (!Count(path, turrets)) return;
      for (int i = 0; i < turrets.Count; ++i) Turret(path + "[" + i + "]", turrets[i]);
    }

    void Turret(string path, TurretState t) {
      if (t == null) { Line(path, "null"); return; }
      if (Again(path, t)) return;
      Line(path + ".turret", Flag(t.isEnabled) + " " + Text(t.turretName) + " slot " + t.slotId);
      Line(path + ".levels", t.lvlAccuracy + " " + t.lvlDamage + " " + t.lvlDPS + " " + t.lvlAmmoSpeed + " " +
           t.lvlAmmoTurningSpeed + " " + t.lvlRotateSpeed + " " + t.lvlFireRate + " " + t.lvlHeatCapacity + " " +
           t.lvlHeatPerShot + " " + t.lvlHeatPerSecond);
      Line(path + ".skin", Text(t.skinName) + " " + Flag(t.useColor));
      Color(path + ".skinColor", t.skinColor);
      Color(path + ".emissionColor", t.emissionColor);
    }

    void Color(string path, SerializableColor c) {
      if (c == null) { Line(path, "null"); return; }
      if (Again(path, c)) return;
      if (c.colorStore == null) { Line(path, "store null"); return; }
      var parts = new List<string>();
      foreach (float f in c.colorStore) parts.Add(Number(f));
      Line(path, string.Join(",", parts));
    }

    void Spawner(string path, DynSpawnerData d) {
      if (d == null) { Line(path, "null"); return; }
      if (Again(path, d)) return;
      Line(path, d.profileIndex + " " + Number(d.difficult) + " " + Number(d.prevRealDps) + " " + d.round + " " +
           Number(d.spawnPoints) + " " + Number(d.goldMultiplier) + " " + Number(d.goldFactor) + " " + Number(d.hpInc) + " " +
           Number(d.hpMultiplier) + " " + Number(d.pointsBase) + " " + Number(d.pointsMultiplier));
    }

    void Campaign(string path, CampaignState c) {
      if (c == null) { Line(path, "null"); return; }
      if (Again(path, c)) return;
      Line(path, c.level + " " + Flag(c.transitionStarted) + " " + Flag(c.transitionFinished));
      if (!Count(path + ".listScores", c.listScores)) return;
      for (int i = 0; i < c.listScores.Count; ++i) {
        RoundScores r = c.listScores[i];
        Line(path + ".listScores[" + i + "]",
             r == null ? "null" : r.round + " " + r.scores + " " + r.killed + " " + Number(r.accuracy) + " " + Number(r.time));
      }
    }
  }
}
