// What the C# test helpers share: their command line and the text form of single values.
//   <tool> print <case>          the sample, straight from its objects
//   <tool> write <case> <file>   the sample, serialised with BinaryFormatter
//   <tool> read <file>           a serialised file, deserialised then printed
// Output is UTF-8 without a byte order mark, lines end in "\n"; exit status 2 = bad usage,
// 1 = an exception (printed to standard error).
using System;
using System.Globalization;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

public static class ToolDriver {
  public static int Run<T>(string tool, string[] args, Func<string, T> build, Action<TextWriter, T> print) {
    var output = new StreamWriter(Console.OpenStandardOutput(), new UTF8Encoding(false));
    output.NewLine = "\n";
    try {
      if (args.Length == 2 && args[0] == "print") {
        print(output, build(args[1]));
      } else if (args.Length == 3 && args[0] == "write") {
        using (var file = File.Create(args[2])) new BinaryFormatter().Serialize(file, build(args[1]));
      } else if (args.Length == 2 && args[0] == "read") {
        using (var file = File.OpenRead(args[1])) print(output, (T)new BinaryFormatter().Deserialize(file));
      } else {
        Console.Error.WriteLine("usage: " + tool + " print <case> | write <case> <file> | read <file>");
        return 2;
      }
    } catch (Exception error) {
      Console.Error.WriteLine(error);
      return 1;
    }
    output.Flush();
    return 0;
  }
}

public static class ToolText {
  public static string Text(string text) { return text == null ? "null" : "\"" + text + "\""; }
  public static string Number(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }
  public static string Flag(bool value) { return value ? "true" : "false"; }
}
