// Test helper run by Save2InteropTests: builds sample second-campaign save lists, writes them
// with BinaryFormatter, reads "saves2.bin" files back, and prints a list as text (one line per
// field) for the C++ side to compare.
//   Save2Tool print <case> | write <case> <file> | read <file>
using System;
using System.Collections.Generic;
using System.IO;
using static ToolText;
// Inside the namespace, so that its CampaignState is this campaign's and not the first one's.
namespace Tavro {

public static class Save2Tool {
  public static int Main(string[] args) {
    return ToolDriver.Run<CampaignStateList>("Save2Tool", args, Build,
                                  (output, list) => Print(output, list));
  }

  // [SECTION] The samples; Save2Samples.h builds the same ones in C++.
  static CampaignStateList Build(string name) {
    switch (name) {
      case "full": return new CampaignStateList { statesList = new List<CampaignState> { Manual(), Auto() } };
      case "empty": return new CampaignStateList();
      default: throw new ArgumentException("unknown case " + name);
    }
  }

  static SerializableColor Color(float r, float g, float b, float a) {
    return new SerializableColor { colorStore = new float[] { r, g, b, a } };
  }

  static TurretState2 Turret(string name, int first, List<int> priorities) {
    return new TurretState2 {
      isEnabled = true, turretName = name, lvlAccuracy = first, lvlDamage = first + 1, lvlDPS = first + 2,
      lvlAmmoSpeed = first + 3, lvlAmmoTurningSpeed = first + 4, lvlRotateSpeed = first + 5, lvlFireRate = first + 6,
      lvlHeatCapacity = first + 7, lvlHeatPerShot = first + 8, lvlHeatPerSecond = first + 9, priorities = priorities,
    };
  }

  // A manual save with Cyrillic texts, the ship's main colour shared with a turret skin, an empty
  // spot, a damaged module and an inventory.
  static CampaignState Manual() {
    var gold = Color(1f, 0.75f, 0.125f, 1f);
    var spare = Turret("Ripper", 1, new List<int> { 7, 6, 5, 4, 3, 2, 1 });
    spare.skinName = "Золото";
    spare.useColor = true;
    spare.skinColor = gold;
    return new CampaignState {
      name = "Мой корабль", nickName = "Пилот", dateTime = "2026-12-01 10:00:00", credits = 12345, crystals = 678,
      scores = 9000, level = 1, round = 2, firstVersion = "1.0", currentVersion = "1.1", autoSave = false, roundFinished = false,
      stats = new PlayerStatsState { nickName = "Пилот", shots = 120, ammoHits = 80, laserHits = 2.5f, kills = 30, damageDealt = 12345.5f },
      inventory = new List<TurretState2> { spare },
      PowerState = new PowerState { damageValue = 0.2f, repairValue = 0.1f, coolingValue = 0.3f, level = 0 },
      SpawnerState = new SpawnerState { healthFactor = 1.25f, damageFactor = 0.75f, adjustLevel = 3 },
      modulesState = new ModulesState {
        maxModules = 6, mainColor = gold, secondaryColor = Color(0.1f, 0.2f, 0.3f, 1f),
        modules = new List<ModuleState> {
          new ModuleState { name = "Bow1", isDamaged = false, health = 950.5f, hullLevel = 2,
                            listTurrets = new List<TurretState2> { Turret("Twin Blaster", 0, new List<int> { 1, 2, 3, 4, 5, 6, 7 }) } },
          new ModuleState { name = "Hold1", isDamaged = true, health = 0f, hullLevel = 0,
                            listTurrets = new List<TurretState2> { new TurretState2(), Turret("Scattergun", 2, null) } },
        },
      },
    };
  }

  // An autosave with the nulls a save may hold.
  static CampaignState Auto() {
    return new CampaignState {
      name = "Before start", nickName = null, dateTime = "2026-11-30 23:59:59", autoSave = true, roundFinished = true,
      inventory = null, PowerState = null, SpawnerState = null, modulesState = null,
    };
  }

  // [SECTION] Text form: every field, nulls as "null", floats round-trip.

  static void Print(TextWriter o, CampaignStateList list) {
    o.WriteLine("states=" + list.statesList.Count);
    for (int i = 0; i < list.statesList.Count; ++i) State(o, "[" + i + "]", list.statesList[i]);
  }

  static void State(TextWriter o, string p, CampaignState s) {
    o.WriteLine(p + ".base=" + Text(s.name) + " " + Text(s.nickName) + " " + Text(s.dateTime) + " " + s.credits + " " +
                s.crystals + " " + s.scores + " " + s.level + " " + s.round + " " + Text(s.firstVersion) + " " +
                Text(s.currentVersion) + " " + Flag(s.autoSave) + " " + Flag(s.roundFinished));
    if (s.stats == null) o.WriteLine(p + ".stats=null");
    else o.WriteLine(p + ".stats=" + Text(s.stats.nickName) + " " + s.stats.shots + " " + s.stats.ammoHits + " " +
                     Number(s.stats.laserHits) + " " + s.stats.kills + " " + Number(s.stats.damageDealt));
    Turrets(o, p + ".inventory", s.inventory);
    if (s.PowerState == null) o.WriteLine(p + ".power=null");
    else o.WriteLine(p + ".power=" + Number(s.PowerState.damageValue) + " " + Number(s.PowerState.repairValue) + " " +
                     Number(s.PowerState.coolingValue) + " " + s.PowerState.level);
    if (s.SpawnerState == null) o.WriteLine(p + ".spawner=null");
    else o.WriteLine(p + ".spawner=" + Number(s.SpawnerState.healthFactor) + " " + Number(s.SpawnerState.damageFactor) + " " +
                     s.SpawnerState.adjustLevel);
    ModulesState m = s.modulesState;
    if (m == null) { o.WriteLine(p + ".ship=null"); return; }
    o.WriteLine(p + ".ship=" + m.maxModules + " " + Color(m.mainColor) + " " + Color(m.secondaryColor));
    if (m.modules == null) { o.WriteLine(p + ".modules=null"); return; }
    for (int i = 0; i < m.modules.Count; ++i) {
      ModuleState x = m.modules[i];
      o.WriteLine(p + ".modules[" + i + "]=" + Text(x.name) + " " + Flag(x.isDamaged) + " " + Number(x.health) + " " + x.hullLevel);
      Turrets(o, p + ".modules[" + i + "].turrets", x.listTurrets);
    }
  }

  static string Color(SerializableColor c) {
    if (c == null) return "null";
    var parts = new List<string>();
    foreach (float f in c.colorStore) parts.Add(Number(f));
    return string.Join(",", parts);
  }

  static void Turrets(TextWriter o, string p, List<TurretState2> turrets) {
    if (turrets == null) { o.WriteLine(p + "=null"); return; }
    o.WriteLine(p + "=" + turrets.Count);
    for (int i = 0; i < turrets.Count; ++i) {
      TurretState2 t = turrets[i];
      string prios = t.priorities == null ? "null" : string.Join(",", t.priorities);
      o.WriteLine(p + "[" + i + "]=" + Flag(t.isEnabled) + " " + Text(t.turretName) + " " + t.lvlAccuracy + " " + t.lvlDamage +
                  " " + t.lvlDPS + " " + t.lvlAmmoSpeed + " " + t.lvlAmmoTurningSpeed + " " + t.lvlRotateSpeed + " " +
                  t.lvlFireRate + " " + t.lvlHeatCapacity + " " + t.lvlHeatPerShot + " " + t.lvlHeatPerSecond + " " +
                  Text(t.skinName) + " " + Flag(t.useColor) + " " + Color(t.skinColor) + " " + Color(t.emissionColor) +
                  " " + t.slotId + " prios " + prios);
    }
  }
}

}
