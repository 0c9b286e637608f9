// The room protocol's reader, writer, value codec and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <limits>
#include <random>

#include "platform/net/NetClient.h"
#include "platform/net/WireProtocol.h"

namespace engine::wire {
namespace {

// Checks the room protocol's byte format from the bottom up: reader and writer primitives, then
// typed values and property maps, then whole messages, and last the client's own packing of
// values. Most tests encode, decode and compare. They lean on one rule: a reader that has failed
// stays failed and gives zero or empty results. SamplePackets supplies valid packets, and
// DecodeAny and ReencodesTheSame try a packet against fixed lists of message types, which must
// grow together with the samples for the counts to hold.
TEST(WireReader, ReadingPastTheEndFailsAndStaysFailed) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03};
  WireReader r(bytes);
  // The low byte comes first, so 01 02 reads as 0x0201. One byte is then left, too few for the
  // 32-bit read that follows.
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0) << "the byte that is left is not read once failed";
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(WireReader, LittleEndianRoundTripOfEveryWidth) {
  std::vector<uint8_t> out;
  WireWriter w(out);
  w.U16(0xBEEF);
  w.I32(-2);
  w.U64(0x0102030405060708ull);
  w.F32(-1.25f);
  // Far beyond the range of a float, so a codec that narrowed doubles to 32 bits would be caught.
  w.F64(1e300);
  // Offsets follow the widths: the U16 fills bytes 0 and 1, the I32 bytes 2 to 5, and the U64
  // starts at 6. Byte 2 is therefore the low byte of -2, which is 0xFFFFFFFE, and byte 6 the low
  // byte of the 64-bit number.
  EXPECT_EQ(out[0], 0xEF);
  EXPECT_EQ(out[2], 0xFE);
  EXPECT_EQ(out[6], 0x08);
  WireReader r(out);
  EXPECT_EQ(r.U16(), 0xBEEF);
  EXPECT_EQ(r.I32(), -2);
  EXPECT_EQ(r.U64(), 0x0102030405060708ull);
  EXPECT_EQ(r.F32(), -1.25f);
  EXPECT_EQ(r.F64(), 1e300);
  EXPECT_TRUE(r.AtEnd());
}

TEST(WireReader, VarintsAreBoundedToFiveBytesAndThirtyTwoBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool ok;
    uint32_t value;
  };
  // Each byte carries seven bits, lowest group first, and its top bit says that another follows:
  // 0x80 0x01 is 0 + (1 << 7) = 128. Four bytes give 28 bits, so the fifth may use only its low
  // four: 0x0F completes 32 ones, while 0x1F sets one bit too many.
  const Case cases[] = {
      {{0x00}, true, 0},
      {{0x7F}, true, 127},
      {{0x80, 0x01}, true, 128},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 0xFFFFFFFFu},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, false, 0},        // a 33rd bit
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, false, 0},  // six bytes
      {{0x80}, false, 0},                                // cut short
  };
  for (const Case& c : cases) {
    WireReader r(c.bytes);
    uint32_t v = r.VarU32();
    EXPECT_EQ(r.Ok(), c.ok) << c.bytes.size();
    EXPECT_EQ(v, c.value) << "failed reads give 0";
  }
  std::vector<uint8_t> out;
  WireWriter w(out);
  w.VarU32(0xFFFFFFFFu);
  EXPECT_EQ(out.size(), 5u);
}

TEST(WireReader, LengthsAboveTheCapOrTheDataFailBeforeAllocating) {
  std::vector<uint8_t> out;
  WireWriter w(out);
  w.Str("hello");
  {
    WireReader r(out);
    // The cap is inclusive: five bytes pass a cap of 5.
    EXPECT_EQ(r.Str(5), "hello");
  }
  {
    WireReader r(out);
    // A string over the cap fails as a whole; it is not shortened to four bytes.
    EXPECT_EQ(r.Str(4), "");
    EXPECT_FALSE(r.Ok());
  }
  // A length of 4 GiB in a six-byte packet.
  const uint8_t lying[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'};
  WireReader r(lying);
  // The cap is the largest possible, so only the comparison with the single byte that remains can
  // refuse this length.
  EXPECT_TRUE(r.Bytes(0xFFFFFFFFu).empty());
  EXPECT_FALSE(r.Ok());
}

TEST(WireReader, NonFiniteFloatsAreRefused) {
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    std::vector<uint8_t> out;
    // The writer lets the value through; the refusal comes from FiniteF32 on the reading side.
    WireWriter(out).F32(bad);
    WireReader r(out);
    r.FiniteF32();
    EXPECT_FALSE(r.Ok());
  }
}

struct Point {
  int x = 0;
};

// Registers Point under code 7 with a payload of exactly four bytes, its x. The reading function
// checks the size first, so the I32 after it cannot run short, and it answers any other size with
// nullopt, which makes the whole value fail to decode.
NetCustomTypes PointTypes() {
  NetCustomTypes types;
  types.Register<Point>(
      7, [](const Point& p, std::vector<uint8_t>& out) { WireWriter(out).I32(p.x); },
      [](std::span<const uint8_t> bytes) -> std::optional<Point> {
        if (bytes.size() != 4) return std::nullopt;
        WireReader r(bytes);
        return Point{r.I32()};
      });
  return types;
}

TEST(WireValues, EveryTypeRoundTripsWithItsType) {
  NetCustomTypes types = PointTypes();
  // Holds the edges of the types: empty string and byte list, largest byte, smallest integers. The
  // smallest int32 is written as a difference because 2147483648 does not fit an int literal. The
  // Cyrillic string has more bytes than letters, so a length counted in letters would cut it.
  const std::vector<NetValue> values = {
      NetValue(),
      true,
      false,
      uint8_t(255),
      int16_t(-32768),
      int32_t(-2147483647 - 1),
      3.5f,
      -0.1,
      "",
      std::string("Привет"),
      std::vector<uint8_t>{},
      std::vector<uint8_t>{0, 255},
      NetValue::Custom(7, Point{42}),
  };
  RawValueList list;
  ASSERT_TRUE(EncodeValues(values, &types, list));
  std::vector<NetValue> back;
  ASSERT_TRUE(DecodeValues(list, &types, back));
  ASSERT_EQ(back.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    // The type is compared as well, so a byte 255 that came back as an int32 255 would be noticed.
    EXPECT_EQ(back[i].Type(), values[i].Type()) << i;
    EXPECT_TRUE(back[i] == values[i]) << i;
  }
  EXPECT_EQ(back.back().GetCustom<Point>()->x, 42);
  // The argument is the fallback for a value of another type: back[3] holds the byte 255, which is
  // not widened, so -1 comes back.
  EXPECT_EQ(back[3].AsInt32(-1), -1) << "a byte is not an int32";
}

TEST(WireValues, BadValuesAreRefused) {
  NetCustomTypes types = PointTypes();
  RawValueList list;
  EXPECT_FALSE(EncodeValues(std::vector<NetValue>{NetValue::Custom(8, Point{})}, &types, list)) << "unregistered";
  // Code 7 is registered, but the value inside is an int and not a Point.
  EXPECT_FALSE(EncodeValues(std::vector<NetValue>{NetValue::Custom(7, 5)}, &types, list)) << "wrong C++ type";
  EXPECT_FALSE(EncodeValues(std::vector<NetValue>{std::nanf("")}, &types, list));
  // Each value is fine by itself and the list is one longer than allowed, so only the count can be
  // refused.
  EXPECT_FALSE(EncodeValues(std::vector<NetValue>(kMaxValuesPerList + 1, NetValue(true)), &types, list));

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The first byte is the value's type. The custom payload case names code 7 and a length of 2,
  // and Point wants 4 bytes; the string case claims ten bytes where one is left.
  const Case cases[] = {
      {"unknown type byte", {0x2A}},
      {"bool that is 2", {1, 2}},
      {"custom payload the type rejects", {9, 7, 2, 0, 0}},
      {"custom code nobody registered", {9, 8, 4, 0, 0, 0, 0}},
      {"string longer than the packet", {7, 10, 'a'}},
  };
  for (const Case& c : cases) {
    WireReader r(c.bytes);
    NetValue v;
    EXPECT_FALSE(DecodeValue(r, &types, v)) << c.what;
  }
}

TEST(WireValues, ServerSideSkippingValidatesWithoutKnowingCustomTypes) {
  NetCustomTypes types = PointTypes();
  RawProps props;
  ASSERT_TRUE(EncodeProps({{"p", NetValue::Custom(7, Point{1})}, {"n", int32_t(3)}}, &types, props));
  std::vector<uint8_t> out;
  WireWriter w(out);
  WriteRawProps(w, props);
  WireReader r(out);
  RawProps relayed;
  // No type table is passed: a custom value can be stepped over by its length, so a relay can
  // check and forward a map whose custom types it does not know. Only the DecodeProps call below
  // needs the registered Point.
  ASSERT_TRUE(ReadRawProps(r, relayed));
  EXPECT_EQ(relayed, props);
  NetProperties decoded;
  ASSERT_TRUE(DecodeProps(relayed, &types, decoded));
  EXPECT_EQ(decoded.at("p").GetCustom<Point>()->x, 1);
}

TEST(WireValues, PropertyMapsRefuseDuplicateEmptyAndLongKeys) {
  // Writes the map by hand, since a NetProperties cannot hold the same key twice: the count, then
  // each key followed by a type byte of 0, a value with no payload.
  auto encoded = [](const std::vector<std::string>& keys) {
    std::vector<uint8_t> out;
    WireWriter w(out);
    w.VarU32(static_cast<uint32_t>(keys.size()));
    for (const auto& key : keys) {
      w.Str(key);
      w.U8(0);
    }
    return out;
  };
  // Each list breaks one rule only: a repeated key, an empty key, a key one byte over the limit.
  const std::vector<std::vector<std::string>> bad = {{"a", "a"}, {""}, {std::string(kMaxKeyLength + 1, 'k')}};
  for (const auto& keys : bad) {
    std::vector<uint8_t> bytes = encoded(keys);
    WireReader r(bytes);
    RawProps props;
    EXPECT_FALSE(ReadRawProps(r, props)) << keys.front();
  }
  // The same builder with proper keys is accepted, which shows that the refusals above come from
  // the keys and not from the hand-made layout.
  std::vector<uint8_t> good = encoded({"a", "b"});
  WireReader r(good);
  RawProps props;
  EXPECT_TRUE(ReadRawProps(r, props));
}

/// Valid packets of both directions, for cutting and shaking.
std::vector<std::vector<uint8_t>> SamplePackets() {
  RawProps props;
  // No type table is needed, as the samples contain no custom values.
  EncodeProps({{"m", int32_t(2)}, {"s", "x"}}, nullptr, props);
  RawValueList values;
  EncodeValues(std::vector<NetValue>{int32_t(1), true, "c"}, nullptr, values);
  std::vector<uint8_t> payload = {1, 2, 3};
  JoinedRoomMsg joined;
  joined.name = "R";
  joined.localActor = 1;
  joined.roomProps = props;
  joined.lobbyKeys = {"m"};
  joined.players = {PlayerWire{1, "a", 0, props}, PlayerWire{2, "b", 1, {}}};
  CreateRoomMsg create;
  create.roomProps = props;
  create.lobbyKeys = {"m"};
  RoomListMsg list;
  list.full = 1;
  list.rooms = {RoomListEntry{"R", 1, 2, kRoomOpen, props}};
  // Each packet here must be accepted by exactly one type in DecodeAny. A new message needs a
  // sample here and an entry in both DecodeAny and ReencodesTheSame.
  return {
      Encode(HelloMsg{kProtocolVersion, "8", 1.0}),
      Encode(create),
      Encode(JoinRoomMsg{"R", "n", props, 2, 77}),
      Encode(InstantiateReqMsg{1000001, "T", Pose{{1, 2, 3}, {0, 0, 0, 1}}, 3, values}),
      Encode(RpcReqMsg{1000001, 3, "M", values}),
      Encode(StreamReqMsg{1000001, 9, 2.0, payload}),
      Encode(joined),
      Encode(list),
      Encode(InstantiateMsg{1000001, 1, 1.0, "T", {}, 0, values}),
      Encode(RpcMsg{1000001, 2, 1.0, "M", values}),
      Encode(StreamMsg{1, 1000001, 2, 3, 1.0, payload}),
      Encode(PlayerJoinedMsg{PlayerWire{3, "c", 0, props}, 1}),
      Encode(StreamBatchReqMsg{{StreamReqMsg{1000001, 9, 2.0, payload}, StreamReqMsg{1000002, 4, 2.5, {}}}}),
      Encode(StreamBatchMsg{{StreamMsg{1, 1000001, 2, 3, 1.0, payload}, StreamMsg{1, 1000002, 2, 4, 1.0, payload}}}),
      Encode(RequestRefusedMsg{static_cast<uint8_t>(EOp::RpcReq), 1000001, "Upg", values}),
      Encode(RedirectMsg{1, "game2.example", 5057}),
  };
}

// Decodes into a fresh default message and keeps only the verdict. The bool counts as 0 or 1 when
// DecodeAny adds the results up.
template <class T>
bool DecodesAs(std::span<const uint8_t> packet) {
  T message;
  return Decode(packet, message);
}

/// Tries the packet against every message type; returns how many accepted it.
int DecodeAny(std::span<const uint8_t> packet) {
  // Types without a sample of their own, such as SetRoomPropsMsg, are tried as well, since they
  // too must refuse the packets of other types.
  return DecodesAs<HelloMsg>(packet) + DecodesAs<CreateRoomMsg>(packet) + DecodesAs<JoinRoomMsg>(packet) +
         DecodesAs<SetRoomPropsMsg>(packet) + DecodesAs<InstantiateReqMsg>(packet) + DecodesAs<RpcReqMsg>(packet) +
         DecodesAs<StreamReqMsg>(packet) + DecodesAs<JoinedRoomMsg>(packet) + DecodesAs<RoomListMsg>(packet) +
         DecodesAs<InstantiateMsg>(packet) + DecodesAs<RpcMsg>(packet) + DecodesAs<StreamMsg>(packet) +
         DecodesAs<PlayerJoinedMsg>(packet) + DecodesAs<PlayerPropsChangedMsg>(packet) +
         DecodesAs<StreamBatchReqMsg>(packet) + DecodesAs<StreamBatchMsg>(packet) + DecodesAs<RequestRefusedMsg>(packet) +
         DecodesAs<RedirectMsg>(packet);
}

// Gives 1 for an accepted packet and 0 for a refused one, so results can be summed. The checks are
// EXPECTs, so a mismatch is reported and the count still goes on.
template <class T>
int ReencodesAs(std::span<const uint8_t> packet) {
  T message;
  if (!Decode(packet, message)) return 0;
  // What decodes is a message: written again it is as long as the packet it came from (the
  // bytes may differ only in order, as a property map sorts its keys), and it reads back as the
  // same message.
  std::vector<uint8_t> again = Encode(message);
  EXPECT_EQ(again.size(), packet.size()) << "opcode " << int(packet[0]);
  T reread;
  EXPECT_TRUE(Decode(again, reread)) << "opcode " << int(packet[0]);
  // Compared with `again` and not with the packet: keys that arrived as "s", "m" are written back
  // as "m", "s", the same length in another order. The second writing must then be stable.
  EXPECT_EQ(Encode(reread), again) << "opcode " << int(packet[0]);
  return 1;
}

/// How many message types accept the packet, each checked to re-encode to it.
int ReencodesTheSame(std::span<const uint8_t> packet) {
  return ReencodesAs<HelloMsg>(packet) + ReencodesAs<CreateRoomMsg>(packet) + ReencodesAs<JoinRoomMsg>(packet) +
         ReencodesAs<SetRoomPropsMsg>(packet) + ReencodesAs<InstantiateReqMsg>(packet) + ReencodesAs<RpcReqMsg>(packet) +
         ReencodesAs<StreamReqMsg>(packet) + ReencodesAs<JoinedRoomMsg>(packet) + ReencodesAs<RoomListMsg>(packet) +
         ReencodesAs<InstantiateMsg>(packet) + ReencodesAs<RpcMsg>(packet) + ReencodesAs<StreamMsg>(packet) +
         ReencodesAs<PlayerJoinedMsg>(packet) + ReencodesAs<PlayerPropsChangedMsg>(packet) +
         ReencodesAs<StreamBatchReqMsg>(packet) + ReencodesAs<StreamBatchMsg>(packet) +
         ReencodesAs<RequestRefusedMsg>(packet) + ReencodesAs<RedirectMsg>(packet);
}

TEST(WireMessages, EverySampleDecodesWholeAndNoPrefixOrExtensionDoes) {
  for (const auto& packet : SamplePackets()) {
    EXPECT_EQ(DecodeAny(packet), 1) << "opcode " << int(packet[0]);
    // Starts at 0, so the empty packet is tried too, and stops one byte short of the whole.
    for (size_t cut = 0; cut < packet.size(); ++cut) {
      EXPECT_EQ(DecodeAny(std::span(packet).first(cut)), 0) << "opcode " << int(packet[0]) << " cut " << cut;
    }
    std::vector<uint8_t> longer = packet;
    longer.push_back(0);
    EXPECT_EQ(DecodeAny(longer), 0) << "opcode " << int(packet[0]) << " with a trailing byte";
  }
}

TEST(WireMessages, AGreetingCarriesItsFeatureBitsOnlyWhenItHasSome) {
  HelloMsg plain{kProtocolVersion, "8", 1.0};
  HelloMsg featured{kProtocolVersion, "8", 1.0, kHelloFollowsRedirects | kHelloRedirected};
  // An older client's greeting, without the byte, still reads (with no features).
  EXPECT_EQ(Encode(featured).size(), Encode(plain).size() + 1);
  HelloMsg read;
  ASSERT_TRUE(Decode(Encode(featured), read));
  EXPECT_EQ(read.features, featured.features);
  // `read` still holds the bits of the first greeting, so this also shows that decoding a greeting
  // without the byte sets them back to 0.
  ASSERT_TRUE(Decode(Encode(plain), read));
  EXPECT_EQ(read.features, 0);
}

// The tie holds references, so the message must outlive it. A field added to JoinedRoomMsg has to
// be listed here, or the round trip test will not notice when it is lost. The players are left out
// and compared one by one through PlayerFields.
auto JoinedRoomFields(const JoinedRoomMsg& m) {
  return std::tie(m.created, m.name, m.maxPlayers, m.flags, m.playerTtlMs, m.emptyRoomTtlMs, m.roomProps, m.lobbyKeys,
                  m.masterOnlyKeys, m.levelIndex, m.masterActor, m.localActor, m.rejoinKey, m.epoch, m.nextViewSerial,
                  m.nextRoomViewSerial);
}
auto PlayerFields(const PlayerWire& p) { return std::tie(p.actor, p.nickName, p.inactive, p.props); }

TEST(WireMessages, ARefusedCallComesBackWithItsArguments) {
  RawValueList args;
  ASSERT_TRUE(EncodeValues(std::vector<NetValue>{uint8_t(3)}, nullptr, args));
  // Fixed bytes catch what a round trip cannot: a change made to the writer and the reader alike.
  // The view is 1000001 = 0x000F4241, written low byte first as 41 42 0F 00.
  const std::vector<uint8_t> expected = {
      0x94,                    // RequestRefused
      0x0D,                    // of a call
      0x41, 0x42, 0x0F, 0x00,  // view 1000001
      0x03, 'U',  'p',  'g',   // its method
      0x01, 0x02, 0x03,        // one argument: the byte 3
  };
  EXPECT_EQ(Encode(RequestRefusedMsg{static_cast<uint8_t>(EOp::RpcReq), 1000001, "Upg", args}), expected);
  EXPECT_EQ(kProtocolVersion, 2) << "a client of the first revision reads no arguments";
}

TEST(WireMessages, JoinedRoomRoundTrips) {
  JoinedRoomMsg in;
  in.created = 1;
  in.name = "Room";
  in.maxPlayers = 4;
  in.flags = kRoomOpen | kRoomCleanup;
  in.playerTtlMs = 120000;
  in.emptyRoomTtlMs = 1000;
  in.masterOnlyKeys = {"StartTime"};
  in.levelIndex = 2;
  in.masterActor = 1;
  in.localActor = 3;
  // Wider than 32 bits, so a key cut to half its size would not compare equal.
  in.rejoinKey = 0xDEADBEEFCAFEull;
  in.epoch = 9;
  in.nextViewSerial = 12;
  in.nextRoomViewSerial = 40;
  EncodeProps({{"m", int32_t(2)}}, nullptr, in.roomProps);
  in.lobbyKeys = {"m"};
  // The second player has its inactive flag and properties set, so losing either of them would
  // show.
  in.players = {PlayerWire{1, "a", 0, {}}, PlayerWire{3, "c", 1, in.roomProps}};
  JoinedRoomMsg out;
  ASSERT_TRUE(Decode(Encode(in), out));
  // Every field comes back whole, and each differs from its default in `in`, so a codec that
  // drops one (and leaves the default) cannot pass.
  EXPECT_EQ(JoinedRoomFields(out), JoinedRoomFields(in));
  const JoinedRoomMsg defaults;
  const auto given = JoinedRoomFields(in), unset = JoinedRoomFields(defaults);
  // Expands at compile time into one check for each field of the tuple, run in order. The index in
  // a failure message is the field's position in JoinedRoomFields, counted from 0.
  [&]<size_t... I>(std::index_sequence<I...>) {
    auto differs = [](size_t index, bool different) { EXPECT_TRUE(different) << "field " << index << " is at its default"; };
    (differs(I, std::get<I>(given) != std::get<I>(unset)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(given)>>());
  ASSERT_EQ(out.players.size(), in.players.size());
  for (size_t i = 0; i < in.players.size(); ++i) EXPECT_EQ(PlayerFields(out.players[i]), PlayerFields(in.players[i])) << i;
}

TEST(WireMessages, RandomAndShakenBytesNeverDecodeBadly) {
  // Decoders must fail soft on anything; AddressSanitizer builds check the reads too.
  std::mt19937 random(7);
  // The generator has a fixed seed, so the same packets are made on each run and a failure can be
  // repeated.
  auto samples = SamplePackets();
  int decoded = 0;
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> bytes;
    // Even rounds use pure noise of 0 to 63 bytes, the empty packet included; odd rounds take a
    // valid sample and overwrite one to three of its bytes. Noise rarely gets past the first
    // checks, while shaken samples reach deep into the decoders.
    if (i % 2 == 0) {
      bytes.resize(random() % 64);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
    } else {
      bytes = samples[random() % samples.size()];
      // A position can be picked twice or be given the byte it already had, so some samples pass
      // through unchanged.
      for (int flips = 1 + random() % 3; flips > 0; --flips)
        bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    }
    // Of the 20000 rounds 10000 start from a valid sample, so if noise adds next to nothing, the
    // limit of 4000 below asks for about two in five of those to decode.
    decoded += ReencodesTheSame(bytes);
  }
  // The shaken samples often stay valid (a flipped byte inside a name or a value): the loop
  // must have checked a good number of real messages, not only refusals.
  EXPECT_GT(decoded, 4000) << decoded;
}

TEST(NetValueCodec, ClientPacksValuesForStreamPayloads) {
  // Never connected: packing values needs no room and no server.
  NetClient client;
  std::vector<NetValue> values = {int16_t(-2), int32_t(5), std::vector<uint8_t>{1}};
  auto bytes = client.EncodeValues(values);
  ASSERT_TRUE(bytes.has_value());
  auto back = client.DecodeValues(*bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, values);
  // The list before this byte is complete, so the refusal shows that DecodeValues demands that the
  // whole payload be used up.
  bytes->push_back(0);
  EXPECT_FALSE(client.DecodeValues(*bytes).has_value()) << "trailing bytes";
}

}  // namespace
}  // namespace engine::wire
