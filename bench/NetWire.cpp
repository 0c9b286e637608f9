// Cost of the room protocol's hot paths: the server relaying a stream, a client decoding a call.
#include <benchmark/benchmark.h>

#include "platform/net/WireProtocol.h"

namespace {

using namespace engine;

// About a ship list of fifty ships: 4 + 16 bytes each.
std::vector<uint8_t> ShipListPayload() { return std::vector<uint8_t>(4 + 50 * 16, 0x5A); }

// Each pass does what a relay costs: one decode of the request, then one encode of the outgoing
// message from the decoded fields. The request itself is built once, outside the timed loop.
void BM_ServerRelaysAStream(benchmark::State& state) {
  std::vector<uint8_t> payload = ShipListPayload();
  std::vector<uint8_t> request = wire::Encode(wire::StreamReqMsg{1000001, 1, 12.5, payload});
  for (auto _ : state) {
    wire::StreamReqMsg in;
    bool ok = wire::Decode(request, in);
    std::vector<uint8_t> out = wire::Encode(wire::StreamMsg{1, in.viewId, 1, 2, in.sendTime, in.payload});
    // Without these two sinks the optimizer could drop work whose results are never read.
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts only the incoming request's bytes, so the throughput leaves out the re-encoded copy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request.size()));
}
BENCHMARK(BM_ServerRelaysAStream);

void BM_ClientDecodesACall(benchmark::State& state) {
  wire::RawValueList args;
  wire::EncodeValues(std::vector<NetValue>{int32_t(3), uint8_t(7), true, "Con", std::vector<uint8_t>(22, 1)}, nullptr,
                     args);
  std::vector<uint8_t> packet = wire::Encode(wire::RpcMsg{1000001, 2, 10.0, "RPC_End", args});
  for (auto _ : state) {
    wire::RpcMsg m;
    std::vector<NetValue> values;
    // Decoding takes two stages: the packet yields args still in encoded form, then DecodeValues
    // turns them into values. A failed first stage skips the second.
    bool ok = wire::Decode(packet, m) && wire::DecodeValues(m.args, nullptr, values);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_ClientDecodesACall);

}  // namespace

BENCHMARK_MAIN();
