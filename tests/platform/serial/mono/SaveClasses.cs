// The save classes the interop tests exchange with the game's MS-NRBF reader and writer: a list of
// player states, shaped like the game's saves (no namespace, base class fields after own ones).
using System;
using System.Collections.Generic;

[Serializable]
public class ColorRecord {
  public float r;
  public float g;
  public float b;
  public float a;
}

[Serializable]
public struct GridPoint {
  public int x;
  public int y;
}

[Serializable]
public class TurretState {
  public string kind;
  public int level;
  // Private, so a derived class's record names it "TurretState+upgrades".
  private int upgrades;

  public int Upgrades { get { return upgrades; } set { upgrades = value; } }
}

[Serializable]
public class LaserTurretState : TurretState {
  public float heat;
  public bool overcharged;
}

[Serializable]
public class PlayerState {
  public string name;
  public int credits;
  public float time;
  public bool flag;
  public long ticks;
  public double d;
  public ColorRecord color;
  public ColorRecord color2;
  public int[] levels;
  public List<TurretState> turrets;
  public List<string> tags;
  public byte[] data;
  public char grade;
  public short s16;
  public ushort u16;
  public uint u32;
  public ulong u64;
  public sbyte s8;
  public byte u8;
  public decimal bonus;
  public DateTime savedAt;
  public TimeSpan played;
  public GridPoint cell;
  public object extra;
}

[Serializable]
public class PlayerStateList {
  public List<PlayerState> states;
}
