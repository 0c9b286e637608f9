// BinaryFormatter's side of bench/SaveList.cpp: reads the save list the game wrote ("saves.bin" or
// the second campaign's "saves2.bin"), then times
// Serialize and Deserialize of that list the way the C++ side times its own codec (a warm-up,
// batches of about the given seconds, the median batch per operation) and prints the times.
//   SaveListBench <saves.bin> <batches> <seconds per batch>
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;

public static class SaveListBench {
  public static int Main(string[] args) {
    if (args.Length != 3) {
      Console.Error.WriteLine("usage: SaveListBench <saves.bin> <batches> <seconds per batch>");
      return 2;
    }
    byte[] file = File.ReadAllBytes(args[0]);
    int batches = int.Parse(args[1], CultureInfo.InvariantCulture);
    double batchSeconds = double.Parse(args[2], CultureInfo.InvariantCulture);
    var formatter = new BinaryFormatter();
    object list = formatter.Deserialize(new MemoryStream(file));

    var output = new MemoryStream();
    Action write = () => {
      output.SetLength(0);
      formatter.Serialize(output, list);
    };
    Action read = () => {
      object copy = formatter.Deserialize(new MemoryStream(file, false));
      if (Count(copy) != Count(list)) throw new InvalidDataException("the list changed");
    };

    write();
    byte[] written = output.ToArray();
    Console.WriteLine("runtime " + RuntimeName());
    Console.WriteLine(Count(list) + " saves read; BinaryFormatter writes " + written.Length + " bytes, " +
                      (SameBytes(written, file) ? "the same bytes as the game" : "not the game's bytes"));
    Console.WriteLine("write_us=" + Micros(MedianMicros(write, batches, batchSeconds)));
    Console.WriteLine("read_us=" + Micros(MedianMicros(read, batches, batchSeconds)));
    return 0;
  }

  static int Count(object list) {
    var first = list as PlayerStateList;
    if (first != null) return first.stateList.Count;
    return ((Tavro.CampaignStateList)list).statesList.Count;
  }

  static string RuntimeName() {
    Type mono = Type.GetType("Mono.Runtime");
    var name = mono == null ? null : mono.GetMethod("GetDisplayName", BindingFlags.NonPublic | BindingFlags.Static);
    return name == null ? Environment.Version.ToString() : (string)name.Invoke(null, null);
  }

  static string Micros(double value) { return value.ToString("F1", CultureInfo.InvariantCulture); }

  static bool SameBytes(byte[] a, byte[] b) {
    if (a.Length != b.Length) return false;
    for (int i = 0; i < a.Length; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }

  // The JIT compiles everything during the warm-up, so the batches time steady work (collections included).
  static double MedianMicros(Action op, int batches, double batchSeconds) {
    for (int i = 0; i < 3; ++i) op();
    var clock = Stopwatch.StartNew();
    op();
    int perBatch = Math.Max(1, (int)(batchSeconds / Math.Max(1e-9, clock.Elapsed.TotalSeconds)));
    var perOp = new List<double>();
    for (int batch = 0; batch < batches; ++batch) {
      clock.Restart();
      for (int i = 0; i < perBatch; ++i) op();
      perOp.Add(clock.Elapsed.TotalMilliseconds * 1000.0 / perBatch);
    }
    perOp.Sort();
    return perOp[batches / 2];
  }
}
