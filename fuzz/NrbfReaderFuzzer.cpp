// NrbfReaderFuzzer: libFuzzer feeds arbitrary bytes to the MS-NRBF reader, then to the save-list
// mappings of both campaigns and the round-statistics mapping, so every path from the bytes of a file to the game's records runs
// under the sanitizers. Besides crashes, it stops on broken promises: a failed read with no message,
// a graph or a record read that cannot be written back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontend/CampaignStateList.h"
#include "campaign2/Save2Samples.h"
#include "frontend/SaveGraphReader.h"
#include "frontend/SaveGraphWriter.h"
#include "frontend/SaveStreamReader.h"
#include "frontend/SaveSamples.h"
#include "platform/engine/Log.h"
#include "platform/serial/NrbfError.h"
#include "platform/serial/NrbfObject.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/storage/AtomicFile.h"
#include "rounds/CampaignStats.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The statistics mapping is only reachable through files, so those go to a scratch folder, in
// memory where the machine has /dev/shm (saving flushes to disk).
std::filesystem::path gFolder;
int gWarnings = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "nrbf_fuzzer: %s\n", what.c_str());
  std::abort();
}

void RemoveFolder() {
  std::error_code error;
  std::filesystem::remove_all(gFolder, error);
}

std::optional<engine::NrbfValue> ReadGraph(std::span<const uint8_t> bytes) {
  engine::NrbfReader reader;
  std::optional<engine::NrbfValue> root = reader.Read(bytes);
  if (!root && reader.Error().empty()) Fail("the reader failed without a message");
  return root;
}

Bytes WriteGraph(const engine::NrbfValue& root, const char* what) {
  engine::NrbfWriter writer;
  std::optional<Bytes> bytes = writer.Write(root);
  if (!bytes) Fail(std::string(what) + " does not write: " + writer.Error());
  return *bytes;
}

// Whatever reads must write, and what we write must read and write again unchanged.
void CheckGraphRoundTrip(const engine::NrbfValue& root) {
  Bytes once = WriteGraph(root, "a graph the reader accepted");
  std::optional<engine::NrbfValue> again = ReadGraph(once);
  if (!again) Fail("the rewrite of an accepted graph does not read");
  if (WriteGraph(*again, "the rewrite of an accepted graph") != once) Fail("an accepted graph changes when rewritten");
}

// A list the mapping accepted goes through our writer and back with every field intact.
void CheckSaveList(const engine::NrbfValue& root) {
  spacetd::PlayerStateList list;
  try {
    list = spacetd::SaveGraphReader().List(root);
  } catch (const engine::NrbfError&) {
    return;
  }
  Bytes written = spacetd::SaveGraphWriter::Write(list);
  std::optional<engine::NrbfValue> again = ReadGraph(written);
  if (!again) Fail("a rewritten save list does not read");
  spacetd::PlayerStateList reread;
  try {
    reread = spacetd::SaveGraphReader().List(*again);
  } catch (const engine::NrbfError& error) {
    Fail(std::string("a rewritten save list does not map: ") + error.what());
  }
  if (spacetd::test::SavePrinter::Print(reread) != spacetd::test::SavePrinter::Print(list)) {
    Fail("a save list changes through our writer");
  }
  if (spacetd::SaveGraphWriter::Write(reread) != written) {
    Fail("a rewritten save list changes when written again");
  }
}

// The same for a second-campaign list.
void CheckSaveList2(std::span<const uint8_t> bytes) {
  spacetd::tavro::CampaignStateList list;
  try {
    list = spacetd::tavro::CampaignStateList::Parse(Bytes(bytes.begin(), bytes.end()));
  } catch (const engine::NrbfError&) {
    return;
  }
  Bytes written = list.ToBytes();
  spacetd::tavro::CampaignStateList reread;
  try {
    reread = spacetd::tavro::CampaignStateList::Parse(written);
  } catch (const engine::NrbfError& error) {
    Fail(std::string("a rewritten second-campaign list does not read: ") + error.what());
  }
  if (spacetd::test::Save2Printer::Print(reread) != spacetd::test::Save2Printer::Print(list)) {
    Fail("a second-campaign list changes through our writer");
  }
  if (reread.ToBytes() != written) Fail("a rewritten second-campaign list changes when written again");
}

// The record readers read straight into the records what the general readers read from the graph,
// and refuse (by handing over to them) whatever the general readers refuse.
void CheckRecordReaders(std::span<const uint8_t> bytes, const std::optional<engine::NrbfValue>& root) {
  std::string general;
  std::string streamed;
  try {
    if (!root) throw engine::NrbfError("no graph");
    general = spacetd::test::SavePrinter::Print(spacetd::SaveGraphReader().List(*root));
  } catch (const engine::NrbfError&) {
    general = "refused";
  }
  std::optional<spacetd::PlayerStateList> list = spacetd::SaveStreamReader::TryRead(bytes);
  streamed = list ? spacetd::test::SavePrinter::Print(*list) : general;
  if (streamed != general) Fail("the save list's record reader reads otherwise than the general reader");

  Bytes copy(bytes.begin(), bytes.end());
  try {
    general = spacetd::test::Save2Printer::Print(spacetd::tavro::CampaignStateList::ParseThroughGraph(copy));
  } catch (const engine::NrbfError&) {
    general = "refused";
  }
  try {
    streamed = spacetd::test::Save2Printer::Print(spacetd::tavro::CampaignStateList::Parse(copy));
  } catch (const engine::NrbfError&) {
    streamed = "refused";
  }
  if (streamed != general) Fail("the second-campaign record reader reads otherwise than the general reader");
}

std::string FileBytes(const std::filesystem::path& path) {
  std::optional<std::string> bytes = engine::AtomicFile::Read(path.string());
  if (!bytes) Fail("cannot read back " + path.string());
  return *bytes;
}

// Statistics that load are saved, loaded and saved again: the two saves must be the same bytes.
void CheckStats(std::span<const uint8_t> bytes) {
  std::string input = (gFolder / "input.bin").string();
  if (!engine::AtomicFile::Write(input, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    Fail("cannot write " + input);
  }
  int warningsBefore = gWarnings;
  spacetd::CampaignStatsPtr stats = spacetd::CampaignStats::Load(input);
  if (gWarnings != warningsBefore) return;
  std::filesystem::path once = gFolder / "once.bin";
  std::filesystem::path twice = gFolder / "twice.bin";
  if (!stats->Save(once.string())) Fail("accepted statistics do not save");
  spacetd::CampaignStatsPtr again = spacetd::CampaignStats::Load(once.string());
  if (gWarnings != warningsBefore) Fail("saved statistics do not load");
  if (!again->Save(twice.string())) Fail("reloaded statistics do not save");
  if (FileBytes(once) != FileBytes(twice)) Fail("statistics change when saved again");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetEcho(false);
  engine::Log::AddListener([](engine::ELogLevel level, const std::string&) {
    if (level != engine::ELogLevel::Info) gWarnings++;
  });
  // A crash skips the clean-up at exit, so scripts/fuzz names a folder it removes itself. Each
  // process takes a subfolder of it, as workers (-fork, -jobs) share the environment.
  std::string process = "spacetd-fuzz-" + std::to_string(getpid());
  std::error_code error;
  if (const char* scratch = std::getenv("SPACETD_FUZZ_SCRATCH")) {
    gFolder = std::filesystem::path(scratch) / process;
  } else {
    std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    gFolder = base / process;
  }
  std::atexit(RemoveFolder);
  std::filesystem::create_directories(gFolder, error);
  if (error) Fail("cannot make " + gFolder.string() + ": " + error.message());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  std::optional<engine::NrbfValue> root = ReadGraph(bytes);
  CheckRecordReaders(bytes, root);
  if (!root) return 0;
  CheckGraphRoundTrip(*root);
  CheckSaveList(*root);
  engine::NrbfObjectPtr top = root->AsObject();
  if (top && top->ClassName() == "Tavro.CampaignStateList") CheckSaveList2(bytes);
  // Only a statistics root gets past the first check of the statistics mapping, and the files
  // cost time, so other graphs skip it.
  engine::NrbfObjectPtr object = root->AsObject();
  if (object && object->ClassName() == "CampaignStats") CheckStats(bytes);
  return 0;
}
