// Damaged streams: the reader must fail cleanly, never crash, and never allocate out of proportion.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/serial/NrbfFuzz.h"
#include "platform/serial/NrbfReader.h"
#include "platform/serial/NrbfStreamBuilder.h"
#include "platform/serial/NrbfWriter.h"
#include "platform/serial/SaveFixture.h"

// [SECTION] The test executable's allocator, replaced to see the largest single request.
namespace {
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargest{0};
}  // namespace

// Our replacement new and delete go together (malloc and free); GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (gWatching.load(std::memory_order_relaxed)) {
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace engine {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kMaxFaults = 8;

void Note(NrbfFuzzReport& report, const std::string& fault) {
  if (report.faults.size() < kMaxFaults) report.faults.push_back(fault);
}

void Try(const Bytes& damaged, bool mustFail, const std::string& what, NrbfFuzzReport& report) {
  report.runs++;
  NrbfReader reader;
  gLargest = 0;
  gWatching = true;
  std::optional<NrbfValue> root = reader.Read(damaged);
  gWatching = false;
  report.largestAllocation = std::max<size_t>(report.largestAllocation, gLargest);
  if (!root) {
    if (reader.Error().empty()) Note(report, what + ": failed without a message");
    return;
  }
  if (mustFail) return Note(report, what + ": read although incomplete");
  report.accepted++;
  NrbfWriter writer;
  std::optional<Bytes> rewritten = writer.Write(*root);
  if (!rewritten) return Note(report, what + ": read but does not write back: " + writer.Error());
  // Reading the rewrite back costs twice as much again, so one accepted stream in eight gets it.
  if (report.accepted % 8 != 1) return;
  std::optional<NrbfValue> again = reader.Read(*rewritten);
  if (!again) return Note(report, what + ": its rewrite does not read: " + reader.Error());
  std::optional<Bytes> twice = writer.Write(*again);
  if (twice != rewritten) Note(report, what + ": its rewrite changes when written again");
}

}  // namespace

NrbfFuzzReport FuzzNrbfReader(const Bytes& valid) {
  NrbfFuzzReport report;
  for (size_t size = 0; size < valid.size(); ++size) {
    Try(Bytes(valid.begin(), valid.begin() + size), true, "cut to " + std::to_string(size) + " bytes", report);
  }
  // Each byte gets one flip, the low bit, the high bit or all bits in turn, so every field
  // sees small and large damage; a deletion at every fifth byte shifts what follows.
  const uint8_t masks[] = {0x01, 0x80, 0xFF};
  for (size_t at = 0; at < valid.size(); ++at) {
    Bytes damaged = valid;
    damaged[at] ^= masks[at % 3];
    Try(damaged, false, "byte " + std::to_string(at) + " ^ " + std::to_string(masks[at % 3]), report);
    if (at % 5 != 2) continue;
    Bytes shorter = valid;
    shorter.erase(shorter.begin() + at);
    Try(shorter, false, "byte " + std::to_string(at) + " deleted", report);
  }
  return report;
}

namespace {

std::string Faults(const NrbfFuzzReport& report) {
  std::string text;
  for (const std::string& fault : report.faults) text += fault + "\n";
  return text;
}

TEST(NrbfFuzz, DamagedSavesFailCleanly) {
  NrbfStreamBuilder untyped;
  untyped.Header(1).Library(2);
  untyped.Record(ENrbfRecord::ClassWithMembers).I32(1).Str("Old").I32(2).Str("n").Str("v").I32(2);
  untyped.Record(ENrbfRecord::MemberPrimitiveTyped).U8(static_cast<uint8_t>(ENrbfPrimitive::Int16)).U8(1).U8(2);
  untyped.Reference(3);
  untyped.Record(ENrbfRecord::BinaryArray).I32(3).U8(static_cast<uint8_t>(ENrbfArrayShape::Rectangular)).I32(2);
  untyped.I32(2).I32(2).U8(static_cast<uint8_t>(ENrbfBinaryType::String));
  untyped.Record(ENrbfRecord::BinaryObjectString).I32(4).Str("а").Record(ENrbfRecord::ObjectNullMultiple256).U8(2);
  untyped.Reference(4).End();

  NrbfWriter writer;
  std::optional<Bytes> save = writer.Write(savefixture::ToNrbf(savefixture::Sample("full")));
  ASSERT_TRUE(save) << writer.Error();
  for (const Bytes& valid : {*save, untyped.Bytes()}) {
    NrbfFuzzReport report = FuzzNrbfReader(valid);
    EXPECT_TRUE(report.faults.empty()) << Faults(report);
    EXPECT_GT(report.runs, 2 * valid.size());
    EXPECT_LE(report.largestAllocation, NrbfFuzzAllocationBound(valid.size()));
  }
}

TEST(NrbfFuzz, TinyStreamsCannotDeclareHugeArrays) {
  // Each claims far more elements than it carries; none may allocate for the claim.
  NrbfStreamBuilder objects;
  objects.Header(1).Record(ENrbfRecord::ArraySingleObject).I32(1).I32(1000000);
  objects.Record(ENrbfRecord::ObjectNull).End();
  NrbfStreamBuilder grid;
  grid.Header(1).Record(ENrbfRecord::BinaryArray).I32(1).U8(static_cast<uint8_t>(ENrbfArrayShape::Rectangular));
  grid.I32(2).I32(1000).I32(1000).U8(static_cast<uint8_t>(ENrbfBinaryType::Object)).End();
  NrbfStreamBuilder numbers;
  numbers.Header(1).Record(ENrbfRecord::ArraySinglePrimitive).I32(1).I32(100000000);
  numbers.U8(static_cast<uint8_t>(ENrbfPrimitive::Int64)).End();
  for (const Bytes& bytes : {objects.Bytes(), grid.Bytes(), numbers.Bytes()}) {
    NrbfReader reader;
    gLargest = 0;
    gWatching = true;
    EXPECT_FALSE(reader.Read(bytes));
    gWatching = false;
    EXPECT_LE(gLargest.load(), NrbfFuzzAllocationBound(bytes.size())) << reader.Error();
  }
}

}  // namespace
}  // namespace engine
