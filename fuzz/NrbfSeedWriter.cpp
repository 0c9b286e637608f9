// NrbfSeedWriter: seeds for the fuzzer from our own writer, into the folder it is given: the save
// lists of both campaigns' save tests, round statistics with a shared record, the reader tests' general save
// samples (every primitive type, structs, arrays) and a hand-made stream of records our writer never
// makes (untyped classes, a boxed primitive, a rectangular array, a long null run).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "campaign2/Save2Samples.h"
#include "frontend/SaveSamples.h"
#include "platform/serial/NrbfStreamBuilder.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/serial/SaveFixture.h"
#include "platform/storage/AtomicFile.h"
#include "rounds/CampaignStats.h"

namespace {

using engine::ENrbfArrayShape;
using engine::ENrbfBinaryType;
using engine::ENrbfPrimitive;
using engine::ENrbfRecord;

bool Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (engine::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) return true;
  std::fprintf(stderr, "nrbf_seeds: cannot write %s\n", path.c_str());
  return false;
}

spacetd::CampaignStats SampleStats() {
  spacetd::CampaignStats stats;
  auto mine = std::make_shared<spacetd::RoundStat>("device-1", "Пилот", 14, 0.875f, 61.5f, 120);
  auto theirs = std::make_shared<spacetd::RoundStat>(std::nullopt, "Ace", 30, 1.0f, 40.25f, 999);
  // This player's last result is also this device's best: one object, referenced twice.
  spacetd::RoundStats& first = stats.GetLevelStats(0).GetRoundStats(0);
  first.best = theirs;
  first.myBest = mine;
  first.last = mine;
  stats.GetLevelStats(2).GetRoundStats(1).last = mine;
  stats.GetSurviveLevel(1).GetRoundStats(3).best = theirs;
  return stats;
}

std::vector<uint8_t> ForeignRecords() {
  engine::NrbfStreamBuilder stream;
  stream.Header(1).Library(2);
  stream.Record(ENrbfRecord::ClassWithMembers).I32(1).Str("Old").I32(2).Str("n").Str("v").I32(2);
  stream.Record(ENrbfRecord::MemberPrimitiveTyped).U8(static_cast<uint8_t>(ENrbfPrimitive::Int16)).U8(1).U8(2);
  stream.Reference(3);
  stream.Record(ENrbfRecord::BinaryArray).I32(3).U8(static_cast<uint8_t>(ENrbfArrayShape::Rectangular)).I32(2);
  stream.I32(2).I32(2).U8(static_cast<uint8_t>(ENrbfBinaryType::String));
  stream.Record(ENrbfRecord::BinaryObjectString).I32(4).Str("а").Record(ENrbfRecord::ObjectNullMultiple256).U8(2);
  stream.Reference(4).End();
  return stream.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nrbf_seeds <folder>\n");
    return 2;
  }
  std::string folder = std::string(argv[1]) + "/";
  bool ok = true;
  for (const char* name : {"full", "single", "empty"}) {
    ok &= spacetd::test::SampleList(name).SaveToFile(folder + "ours-saves-" + name + ".bin");
    engine::NrbfWriter writer;
    std::optional<std::vector<uint8_t>> general = writer.Write(savefixture::ToNrbf(savefixture::Sample(name)));
    ok &= general && Put(folder + "ours-general-" + name + ".bin", *general);
  }
  for (const char* name : {"full", "empty"})
    ok &= spacetd::test::SampleList2(name).SaveToFile(folder + "ours-saves2-" + name + ".bin");
  ok &= SampleStats().Save(folder + "ours-stats-full.bin");
  ok &= spacetd::CampaignStats().Save(folder + "ours-stats-empty.bin");
  ok &= Put(folder + "ours-foreign-records.bin", ForeignRecords());
  return ok ? 0 : 1;
}
