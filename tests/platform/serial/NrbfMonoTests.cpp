// Interoperability with a real .NET runtime: Mono's BinaryFormatter writes saves our reader loads,
// and loads saves our writer writes. The C# side (mono/*.cs) is compiled with mcs at test time;
// without Mono installed (Debian: apt-get install mono-devel) the tests fail and say so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/serial/NrbfFuzz.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/serial/SaveFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Passes the named sample saves between our reader and writer and a C# helper run under Mono, and
// compares the text each side prints for them. Tool prepares the helper on first use, and SetUp
// checks the outcome before a test body runs. Streams travel through files named with the process
// id, which TearDown removes. The names here go both to savefixture::Sample and to the helper's
// command line, so both sides must know each one.
const char* const kCases[] = {"full", "single", "empty"};

struct Shell {
  // Stays -1 when the command could not be started or did not exit normally.
  int status = -1;
  std::string output;
};

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Captures standard output only; callers that want error messages add 2>&1 to the command. Output
// is read to its end before pclose waits for the exit status.
Shell RunShell(const std::string& command) {
  Shell shell;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return shell;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) shell.output.append(buffer, got);
  int status = pclose(pipe);
  shell.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return shell;
}

// The compiled C# helper, built once per build directory and rebuilt when its sources change.
struct SaveTool {
  // Set before the build is tried, so it can be used only when both strings below are empty.
  fs::path exe;
  std::string missing;  // why the tests skip
  std::string broken;   // why they fail
};

// The static's initializer runs once per process, so every test sees the same result and a failed
// build is not tried again.
const SaveTool& Tool() {
  static const SaveTool tool = [] {
    SaveTool built;
    // The chain prints yes only when both programs are found, as either is useless here without
    // the other.
    if (RunShell("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1 && echo yes").output != "yes\n") {
      built.missing = "mcs and mono are not installed (Debian package mono-devel)";
      return built;
    }
    fs::path sourceDir = fs::path(SPACETD_SOURCE_DIR) / "tests/platform/serial/mono";
    fs::path dir = fs::path(SPACETD_BINARY_DIR) / "serial-mono";
    built.exe = dir / "SaveTool.exe";
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::directory_iterator(sourceDir)) {
      if (entry.path().extension() == ".cs") sources.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the compiler's command line the same from run
    // to run.
    std::sort(sources.begin(), sources.end());
    sources.push_back(fs::path(SPACETD_SOURCE_DIR) / "tests/support/mono/ToolDriver.cs");
    std::error_code error;
    fs::file_time_type newest{};
    for (const fs::path& source : sources) newest = std::max(newest, fs::last_write_time(source));
    if (fs::exists(built.exe, error) && fs::last_write_time(built.exe, error) >= newest) return built;
    // Another test process may build at the same time: each builds apart and renames into place.
    // The assembly is named Assembly-CSharp, the library our saves name, so no binder is needed.
    fs::path scratch = dir / ("build-" + std::to_string(getpid()));
    // Also creates dir, the parent, where the finished program and the tests' data files go.
    fs::create_directories(scratch);
    std::string command = "mcs -nologo -out:" + Quote((scratch / "Assembly-CSharp.exe").string());
    for (const fs::path& source : sources) command += " " + Quote(source.string());
    Shell compiled = RunShell(command + " 2>&1");
    if (compiled.status != 0) {
      built.broken = "mcs failed:\n" + compiled.output;
    } else {
      // The scratch directory lies inside dir, so this is a rename within one tree, and another
      // process finds either the old program or the complete new one.
      fs::rename(scratch / "Assembly-CSharp.exe", built.exe, error);
      if (error) built.broken = "cannot place " + built.exe.string() + ": " + error.message();
    }
    // Runs after a failed compile too. The rename's error has been read by now, so reusing the
    // variable loses nothing.
    fs::remove_all(scratch, error);
    return built;
  }();
  return tool;
}

class NrbfMono : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the fixture's methods can rely
  // on a usable exe.
  void SetUp() override {
    ASSERT_TRUE(Tool().missing.empty()) << Tool().missing;
    ASSERT_TRUE(Tool().broken.empty()) << Tool().broken;
  }
  void TearDown() override {
    // The error code is ignored because a file may never have been written, for instance when the
    // helper failed.
    std::error_code error;
    for (const fs::path& file : files_) fs::remove(file, error);
  }

  // Arguments reach the shell as given, so callers must Quote paths themselves. A nonzero exit
  // marks the test failed but does not stop it, and the output is still returned. Error text is
  // mixed into it, so a stray warning breaks a comparison.
  std::string Mono(const std::string& arguments) {
    Shell shell = RunShell("mono " + Quote(Tool().exe.string()) + " " + arguments + " 2>&1");
    EXPECT_EQ(shell.status, 0) << "mono SaveTool.exe " << arguments << ":\n" << shell.output;
    return shell.output;
  }
  // Creates no file, only a path, and registers it for removal. The process id keeps parallel runs
  // apart, but the same name within one process gives the same path.
  fs::path File(const std::string& name) {
    fs::path file = Tool().exe.parent_path() / (name + "-" + std::to_string(getpid()) + ".bin");
    files_.push_back(file);
    return file;
  }
  // If the helper wrote nothing, the result is empty and the reader's own check reports it next.
  Bytes DotNetSave(const std::string& name) {
    fs::path file = File("dotnet-" + name);
    Mono("write " + name + " " + Quote(file.string()));
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  std::string DotNetReads(const Bytes& bytes, const std::string& name) {
    fs::path file = File("ours-" + name);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Mono opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Mono("read " + Quote(file.string()));
  }

 private:
  std::vector<fs::path> files_;
};

// The other comparisons rest on this one: it shows that the C# and C++ samples hold the same data
// and print alike.
TEST_F(NrbfMono, OurSampleMatchesTheCSharpOne) {
  for (const char* name : kCases) EXPECT_EQ(Mono(std::string("print ") + name), savefixture::Text(savefixture::Sample(name)));
}

TEST_F(NrbfMono, ReadsWhatDotNetWrites) {
  for (const char* name : kCases) {
    Bytes bytes = DotNetSave(name);
    NrbfReader reader;
    std::optional<NrbfValue> root = reader.Read(bytes);
    ASSERT_TRUE(root) << name << ": " << reader.Error();
    EXPECT_EQ(savefixture::Text(savefixture::ListFrom(*root)), savefixture::Text(savefixture::Sample(name))) << name;
  }
}

TEST_F(NrbfMono, DotNetListsOwnFieldsBeforeInheritedOnes) {
  NrbfReader reader;
  std::optional<NrbfValue> root = reader.Read(DotNetSave("full"));
  ASSERT_TRUE(root) << reader.Error();
  NrbfObjectPtr first = root->AsObject()->GetObjectList("states").at(0);
  NrbfObjectPtr laser = first->GetObjectList("turrets").at(2);
  ASSERT_EQ(laser->ClassName(), "LaserTurretState");
  EXPECT_EQ(laser->LibraryName(), savefixture::kLibrary);
  // The order and spelling are what mapping code meets: the class's own heat and overcharged
  // first, then the base's fields, with upgrades carrying its declaring class as a prefix.
  EXPECT_EQ(laser->Info()->memberNames,
            (std::vector<std::string>{"heat", "overcharged", "kind", "level", "TurretState+upgrades"}));
  // The List of a game class is a core-library class whose _items is the game class's array.
  NrbfObjectPtr turrets = first->GetObject("turrets");
  EXPECT_TRUE(turrets->IsSystemClass());
  EXPECT_EQ(turrets->ClassName(), NrbfList::ClassName(NrbfMemberType::Class("TurretState", savefixture::kLibrary)));
  EXPECT_EQ(turrets->MemberType(0), NrbfMemberType::Class("TurretState[]", savefixture::kLibrary));
  EXPECT_TRUE(first->GetObject("cell")->IsValueType());
  // Compares pointers, not contents: two references to one object in the save must come back as
  // one shared object, not as equal copies.
  EXPECT_EQ(first->GetObject("color"), first->GetObject("color2"));
}

TEST_F(NrbfMono, DotNetReadsWhatWeWrite) {
  for (const char* name : kCases) {
    NrbfWriter writer;
    std::optional<Bytes> ours = writer.Write(savefixture::ToNrbf(savefixture::Sample(name)));
    ASSERT_TRUE(ours) << writer.Error();
    // The expected text comes from the helper itself, so both sides of the comparisons below were
    // printed by the same C# code.
    std::string expected = Mono(std::string("print ") + name);
    EXPECT_EQ(DotNetReads(*ours, name), expected) << name;

    // A .NET save read and written again by us reads back the same in .NET.
    NrbfReader reader;
    std::optional<NrbfValue> theirs = reader.Read(DotNetSave(name));
    ASSERT_TRUE(theirs) << reader.Error();
    std::optional<Bytes> passed = writer.Write(*theirs);
    ASSERT_TRUE(passed) << writer.Error();
    // The passed- prefix gives this stream its own file beside the one written above.
    EXPECT_EQ(DotNetReads(*passed, std::string("passed-") + name), expected) << name;
  }
}

// Repeats the fuzzing on a stream that .NET produced. FuzzNrbfReader and the operator new that
// measures allocations are defined in NrbfFuzzTests.cpp, so that file must be linked into the same
// executable.
TEST_F(NrbfMono, DamagedDotNetSavesFailCleanly) {
  Bytes valid = DotNetSave("full");
  NrbfFuzzReport report = FuzzNrbfReader(valid);
  std::string faults;
  for (const std::string& fault : report.faults) faults += fault + "\n";
  EXPECT_TRUE(report.faults.empty()) << faults;
  // The bound grows with the save: for 2000 bytes it is 64 * 2000 + 65536 = 193536 bytes for a
  // single allocation.
  EXPECT_LE(report.largestAllocation, NrbfFuzzAllocationBound(valid.size()));
}

}  // namespace
}  // namespace engine
