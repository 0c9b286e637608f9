// Test helper run by NrbfMonoTests: builds the sample saves, writes them with BinaryFormatter,
// reads files back, and prints a save as text (one line per field) for the C++ side to compare.
//   SaveTool print <case>          the sample save, straight from its objects
//   SaveTool write <case> <file>   the sample save, serialised
//   SaveTool read <file>           a serialised save, deserialised then printed
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using static ToolText;

public static class SaveTool {
  public static int Main(string[] args) {
    return ToolDriver.Run<PlayerStateList>("SaveTool", args, Build,
                                  (output, list) => Print(list, output));
  }

  // [SECTION] The sample saves; NrbfMonoTests builds the same ones in C++.
  static PlayerStateList Build(string name) {
    switch (name) {
      case "full": return new PlayerStateList { states = new List<PlayerState> { First(), null, Second() } };
      case "single": return new PlayerStateList { states = new List<PlayerState> { Solo() } };
      case "empty": return new PlayerStateList { states = new List<PlayerState>() };
      default: throw new ArgumentException("unknown case " + name);
    }
  }

  static PlayerState First() {
    var color = new ColorRecord { r = 1f, g = 0.5f, b = 0.25f, a = 1f };
    var laser = new LaserTurretState { kind = "лазер", level = 3, heat = 0.75f, overcharged = true };
    laser.Upgrades = 4;
    var gun = new TurretState { kind = "пушка", level = 2 };
    gun.Upgrades = 1;
    return new PlayerState {
      name = "Игрок Один", credits = 1500, time = 12.5f, flag = true, ticks = 637000000000000000L, d = 0.1,
      color = color, color2 = color, levels = new int[] { 1, 2, 3, 5, 8 },
      turrets = new List<TurretState> { gun, null, laser },
      tags = new List<string> { "первый", null, "b" }, data = new byte[] { 0, 1, 254, 255 },
      grade = 'Ж', s16 = -12345, u16 = 54321, u32 = 4000000000u, u64 = 18000000000000000000ul, s8 = -100, u8 = 200,
      bonus = 12.50m, savedAt = new DateTime(2024, 3, 1, 12, 30, 0, DateTimeKind.Utc),
      played = TimeSpan.FromMinutes(90.5), cell = new GridPoint { x = 3, y = -4 }, extra = 42,
    };
  }

  static PlayerState Second() {
    return new PlayerState {
      name = null, credits = -1, color = null, color2 = new ColorRecord(), levels = new int[0],
      turrets = new List<TurretState>(), tags = null, data = null, grade = 'a', bonus = -0.001m, extra = "бонус",
    };
  }

  static PlayerState Solo() {
    var turret = new TurretState { kind = "gun", level = 1 };
    return new PlayerState {
      name = "Solo", credits = 7, time = 0.5f, color = new ColorRecord { r = 0.125f }, levels = new int[] { 9 },
      turrets = new List<TurretState> { turret }, tags = new List<string> { "x" }, data = new byte[0], bonus = 0m,
    };
  }

  // [SECTION] Text form: every field, nulls as "null", floats round-trip, chars as code points.
  static void Print(PlayerStateList list, TextWriter output) {
    if (list.states == null) {
      output.WriteLine("states=null");
      return;
    }
    output.WriteLine("states.count=" + list.states.Count + " capacity=" + list.states.Capacity);
    for (int i = 0; i < list.states.Count; ++i) PrintPlayer("states[" + i + "]", list.states[i], output);
  }

  static void PrintPlayer(string path, PlayerState p, TextWriter output) {
    if (p == null) {
      output.WriteLine(path + "=null");
      return;
    }
    output.WriteLine(path + ".name=" + Text(p.name));
    output.WriteLine(path + ".credits=" + p.credits.ToString(CultureInfo.InvariantCulture));
    output.WriteLine(path + ".time=" + p.time.ToString("R", CultureInfo.InvariantCulture));
    output.WriteLine(path + ".flag=" + (p.flag ? "true" : "false"));
    output.WriteLine(path + ".ticks=" + p.ticks.ToString(CultureInfo.InvariantCulture));
    output.WriteLine(path + ".d=" + p.d.ToString("R", CultureInfo.InvariantCulture));
    output.WriteLine(path + ".color=" + Color(p.color));
    output.WriteLine(path + ".color2=" + (p.color2 != null && ReferenceEquals(p.color, p.color2) ? "same as color" : Color(p.color2)));
    output.WriteLine(path + ".levels=" + (p.levels == null ? "null" : "[" + string.Join(",", p.levels) + "]"));
    if (p.turrets == null) {
      output.WriteLine(path + ".turrets=null");
    } else {
      output.WriteLine(path + ".turrets.count=" + p.turrets.Count + " capacity=" + p.turrets.Capacity);
      for (int i = 0; i < p.turrets.Count; ++i) output.WriteLine(path + ".turrets[" + i + "]=" + Turret(p.turrets[i]));
    }
    if (p.tags == null) {
      output.WriteLine(path + ".tags=null");
    } else {
      output.WriteLine(path + ".tags.count=" + p.tags.Count + " capacity=" + p.tags.Capacity);
      for (int i = 0; i < p.tags.Count; ++i) output.WriteLine(path + ".tags[" + i + "]=" + Text(p.tags[i]));
    }
    output.WriteLine(path + ".data=" + (p.data == null ? "null" : "[" + string.Join(",", p.data) + "]"));
    output.WriteLine(path + ".grade=U+" + ((int)p.grade).ToString("X4"));
    output.WriteLine(path + ".s16=" + p.s16 + " u16=" + p.u16 + " u32=" + p.u32 + " u64=" + p.u64 + " s8=" + p.s8 + " u8=" + p.u8);
    output.WriteLine(path + ".bonus=" + p.bonus.ToString(CultureInfo.InvariantCulture));
    output.WriteLine(path + ".savedAt=" + p.savedAt.Ticks + " kind=" + (int)p.savedAt.Kind);
    output.WriteLine(path + ".played=" + p.played.Ticks);
    output.WriteLine(path + ".cell=" + p.cell.x + "," + p.cell.y);
    string extra = p.extra == null ? "null" : p.extra is int ? "Int32 " + p.extra : p.extra is string ? "String " + p.extra : "other " + p.extra.GetType();
    output.WriteLine(path + ".extra=" + extra);
  }


  static string Color(ColorRecord c) {
    if (c == null) return "null";
    var f = CultureInfo.InvariantCulture;
    return c.r.ToString("R", f) + "," + c.g.ToString("R", f) + "," + c.b.ToString("R", f) + "," + c.a.ToString("R", f);
  }

  static string Turret(TurretState t) {
    if (t == null) return "null";
    string text = t.GetType().Name + " " + Text(t.kind) + " level=" + t.level + " upgrades=" + t.Upgrades;
    var laser = t as LaserTurretState;
    if (laser != null) text += " heat=" + laser.heat.ToString("R", CultureInfo.InvariantCulture) + " overcharged=" + (laser.overcharged ? "true" : "false");
    return text;
  }
}
