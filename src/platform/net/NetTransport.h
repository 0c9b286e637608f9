// The UDP transport under the room protocol: one ENet host with its peers, behind plain ids.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Reliable ordered (channel 0), or unsequenced and unreliable (channel 1). An unsequenced
/// packet larger than the path's MTU travels as reliable fragments instead.
enum class ETransportDelivery : uint8_t { Reliable, Unsequenced };

struct TransportEvent {
  enum class EKind : uint8_t { Connected, Disconnected, Received };
  EKind kind = EKind::Received;
  uint32_t peer = 0;
  /// The disconnect's data word (0 for a time-out).
  uint32_t data = 0;
  uint8_t channel = 0;
  std::vector<uint8_t> bytes;
};

struct TransportLimits {
  /// Larger packets are refused by the transport itself, before they are reassembled.
  size_t maxPacketBytes = 4u << 20;
  /// Bytes one peer may have queued for reassembly and delivery.
  size_t maxWaitingBytes = 8u << 20;
};

/// Peer ids are never 0 and never reused by one transport.
class NetTransport {
 public:
  NetTransport();
  ~NetTransport();
  NetTransport(const NetTransport&) = delete;
  NetTransport& operator=(const NetTransport&) = delete;

  /// A server host bound to `bindAddress:port` (port 0: any free port).
  bool Listen(const std::string& bindAddress, uint16_t port, size_t maxPeers, const TransportLimits& limits);
  /// A client host that connects out to up to `maxPeers` servers.
  bool Open(size_t maxPeers, const TransportLimits& limits);
  void Close();
  bool IsOpen() const;

  /// Starts connecting; 0 if the host name does not resolve or no peer slot is free.
  uint32_t Connect(const std::string& host, uint16_t port);
  bool Send(uint32_t peer, ETransportDelivery delivery, std::span<const uint8_t> bytes);
  /// One packet shared by every listed peer. Returns how many took it.
  size_t SendToMany(std::span<const uint32_t> peers, ETransportDelivery delivery, std::span<const uint8_t> bytes);
  /// Immediate close with a notice; no event follows.
  void DisconnectNow(uint32_t peer, uint32_t code);
  /// Forgets the peer without telling it (as if the link died); no event follows.
  void Drop(uint32_t peer);
  /// Give up on a peer that has not acknowledged within `maximumMs` (and after `minimumMs`).
  void SetTimeout(uint32_t peer, uint32_t minimumMs, uint32_t maximumMs);
  /// Milliseconds since the peer last acknowledged anything of ours (the link's own pings
  /// included), as of the last Poll; the largest value for an unknown peer. Unreliable traffic
  /// may be thinned on a jittery link, acknowledgements never are, so this says whether the peer
  /// is still there.
  uint32_t SinceAcknowledgedMs(uint32_t peer) const;

  /// The next event, waiting up to `waitMs` for the first one. Also sends what is queued.
  bool Poll(TransportEvent& event, uint32_t waitMs = 0);
  void Flush();

  /// Frees the slots of incoming connections whose handshake has not completed: those older than
  /// `maxAgeMs`, and the oldest beyond `maxPerAddress` from one address. Returns the addresses
  /// (without port) of the slots freed.
  std::vector<std::string> ResetHalfOpen(size_t maxPerAddress, uint32_t maxAgeMs);
  uint16_t LocalPort() const;
  std::string PeerAddress(uint32_t peer) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// What a LossyLink does to each datagram, either way. Rates are chances from 0 to 1.
struct LinkFaults {
  double loss = 0.0;
  /// Held back for up to maxDelayMs, so datagrams sent after it overtake it.
  double reorder = 0.0;
  /// Sent now and once more after up to maxDelayMs.
  double duplicate = 0.0;
  uint32_t maxDelayMs = 30;
  /// One seed, one sequence of faults for the same traffic.
  uint64_t seed = 1;
};

/// A UDP relay for tests: connect to Port() instead of the target and every datagram passes
/// through with the faults applied. Each client address gets its own socket toward the target,
/// so the target still sees one peer per client. Pumped by Service() from the test's loop.
class LossyLink {
 public:
  struct Counts {
    uint64_t passed = 0;
    uint64_t dropped = 0;
    uint64_t reordered = 0;
    uint64_t duplicated = 0;
  };

  LossyLink();
  ~LossyLink();
  LossyLink(const LossyLink&) = delete;
  LossyLink& operator=(const LossyLink&) = delete;

  /// Binds a free loopback port toward `targetHost:targetPort`.
  bool Start(const std::string& targetHost, uint16_t targetPort, const LinkFaults& faults);
  void Stop();
  uint16_t Port() const;
  /// Relays what arrived and sends what fell due.
  void Service();
  /// Changes the faults from now on (a clean link for set-up, a bad one for the test).
  void SetFaults(const LinkFaults& faults);
  const Counts& Stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
