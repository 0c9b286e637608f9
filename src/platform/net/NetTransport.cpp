// The UDP transport under the room protocol: one ENet host with its peers, behind plain ids.
#include "platform/net/NetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

namespace engine {
namespace {

// Carries messages over ENet's UDP connections and gives callers numeric ids in place of peer
// pointers. Connect, or Poll on an incoming connection, adopts a peer under an id; sends,
// time-outs and disconnects look that id up, and Poll turns ENet's events into transport events.
// The id sits both in the peer and in a map, and the two must agree before a received packet or a
// disconnect is reported. Queued packets leave when Poll or Flush runs. LossyLink stands apart: a
// local UDP relay that drops, delays and duplicates datagrams between clients and one target
// whenever its Service is called.
constexpr size_t kChannels = 2;

// Both constructors call this, so ENet is set up before either class opens a socket. A failed
// start is not retried and registers no shutdown.
void InitialiseEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() == 0) std::atexit(enet_deinitialize);
  });
}

// The id is stored as an integer in ENet's user pointer, which is never dereferenced. A null
// pointer reads as 0 and means "not adopted", which is why ids start at 1.
uint32_t IdOf(const ENetPeer* peer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data)); }

void SetId(ENetPeer* peer, uint32_t id) { peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

// ENet copies the bytes, so the caller's buffer may be reused at once. Unreliable packets are
// unsequenced and can overtake each other; the reader has to cope with that.
ENetPacket* MakePacket(ETransportDelivery delivery, std::span<const uint8_t> bytes) {
  enet_uint32 flags =
      delivery == ETransportDelivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
  return enet_packet_create(bytes.data(), bytes.size(), flags);
}

// kChannels must cover both numbers: ENet refuses a send on a channel the connection was not
// opened with.
enet_uint8 ChannelOf(ETransportDelivery delivery) { return delivery == ETransportDelivery::Reliable ? 0 : 1; }

}  // namespace

struct NetTransport::Impl {
  ENetHost* host = nullptr;
  // Adopted peers only. The pointers are slots inside the host, so they must not outlive it.
  std::unordered_map<uint32_t, ENetPeer*> peers;
  // Not reset by Close, so an id left over from an earlier host does not match a peer of the next
  // one.
  uint32_t nextId = 1;
  /// When each incoming handshake was first seen, by slot and the handshake's connect id.
  std::unordered_map<ENetPeer*, std::pair<enet_uint32, enet_uint32>> halfOpenSince;

  ENetPeer* Find(uint32_t id) const {
    auto it = peers.find(id);
    return it == peers.end() ? nullptr : it->second;
  }

  uint32_t Adopt(ENetPeer* peer) {
    uint32_t id = nextId++;
    SetId(peer, id);
    peers[id] = peer;
    return id;
  }

  // ENet reuses peer slots, so the stored id is cleared as well as the map entry. Otherwise a new
  // handshake in this slot would carry the old id, and ResetHalfOpen would not count it as
  // half-open.
  void Forget(uint32_t id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    it->second->data = nullptr;
    peers.erase(it);
  }

  // The limits live in the ENet host, so this has to run after each host is created.
  void ApplyLimits(const TransportLimits& limits) {
    host->maximumPacketSize = limits.maxPacketBytes;
    host->maximumWaitingData = limits.maxWaitingBytes;
  }
};

NetTransport::NetTransport() : impl_(std::make_unique<Impl>()) { InitialiseEnetOnce(); }

NetTransport::~NetTransport() { Close(); }

bool NetTransport::Listen(const std::string& bindAddress, uint16_t port, size_t maxPeers,
                          const TransportLimits& limits) {
  Close();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (!bindAddress.empty() && bindAddress != "0.0.0.0" &&
      enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    return false;
  }
  // ENet will not create a host with more peers than this, so 0 and larger requests both become
  // the maximum.
  if (maxPeers == 0 || maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) maxPeers = ENET_PROTOCOL_MAXIMUM_PEER_ID;
  impl_->host = enet_host_create(&address, maxPeers, kChannels, 0, 0);
  if (!impl_->host) return false;
  impl_->ApplyLimits(limits);
  return true;
}

// With no address to bind, the host makes outgoing connections only. The two zeros passed to ENet
// leave bandwidth unlimited.
bool NetTransport::Open(size_t maxPeers, const TransportLimits& limits) {
  Close();
  impl_->host = enet_host_create(nullptr, maxPeers == 0 ? 1 : maxPeers, kChannels, 0, 0);
  if (!impl_->host) return false;
  impl_->ApplyLimits(limits);
  return true;
}

void NetTransport::Close() {
  if (!impl_->host) return;
  // Tell every connected peer, so servers do not wait out a time-out for us.
  for (auto& [id, peer] : impl_->peers) enet_peer_disconnect_now(peer, 0);
  impl_->peers.clear();
  enet_host_destroy(impl_->host);
  impl_->host = nullptr;
}

bool NetTransport::IsOpen() const { return impl_->host != nullptr; }

// Returns an id while the handshake is still under way, or 0 on failure. Sends fail until the
// connection is up; the outcome comes from Poll as Connected or Disconnected with this same id.
uint32_t NetTransport::Connect(const std::string& host, uint16_t port) {
  if (!impl_->host) return 0;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) return 0;
  address.port = port;
  ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannels, 0);
  if (!peer) return 0;
  return impl_->Adopt(peer);
}

bool NetTransport::Send(uint32_t peerId, ETransportDelivery delivery, std::span<const uint8_t> bytes) {
  ENetPeer* peer = impl_->Find(peerId);
  if (!peer || bytes.empty()) return false;
  ENetPacket* packet = MakePacket(delivery, bytes);
  if (!packet) return false;
  // A queued packet belongs to ENet; a refused one, for example when the peer is not connected yet
  // or the packet exceeds the size limit, is still ours to destroy.
  if (enet_peer_send(peer, ChannelOf(delivery), packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

// One packet is shared by all receivers, so the bytes are copied once. The result counts the peers
// it was queued for, not deliveries.
size_t NetTransport::SendToMany(std::span<const uint32_t> peerIds, ETransportDelivery delivery,
                                std::span<const uint8_t> bytes) {
  if (peerIds.empty() || bytes.empty()) return 0;
  ENetPacket* packet = MakePacket(delivery, bytes);
  if (!packet) return 0;
  size_t sent = 0;
  for (uint32_t id : peerIds) {
    ENetPeer* peer = impl_->Find(id);
    if (peer && enet_peer_send(peer, ChannelOf(delivery), packet) == 0) ++sent;
  }
  // ENet frees a queued packet once every peer has sent it; an unsent one is ours to free.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  return sent;
}

// Forgets the id before telling the other side. ENet raises no event for this kind of disconnect,
// so Poll reports no Disconnected for it and the caller must do its own clean-up.
void NetTransport::DisconnectNow(uint32_t peerId, uint32_t code) {
  ENetPeer* peer = impl_->Find(peerId);
  if (!peer) return;
  impl_->Forget(peerId);
  enet_peer_disconnect_now(peer, code);
}

// Like DisconnectNow, but nothing is sent: the other side notices only when its own time-out runs
// out.
void NetTransport::Drop(uint32_t peerId) {
  ENetPeer* peer = impl_->Find(peerId);
  if (!peer) return;
  impl_->Forget(peerId);
  enet_peer_reset(peer);
}

// The 0 keeps ENet's default retry limit; only the two time bounds change.
void NetTransport::SetTimeout(uint32_t peerId, uint32_t minimumMs, uint32_t maximumMs) {
  if (ENetPeer* peer = impl_->Find(peerId)) enet_peer_timeout(peer, 0, minimumMs, maximumMs);
}

// An unknown id gives the largest value, so it looks older than any limit. Across a clock wrap, a
// last time of 4294967290 and a current time of 10 give 16. The host's clock moves when Poll or
// Flush runs, so the age stands still between those calls.
uint32_t NetTransport::SinceAcknowledgedMs(uint32_t peerId) const {
  ENetPeer* peer = impl_->Find(peerId);
  if (!peer || !impl_->host) return UINT32_MAX;
  // Both are the link's millisecond clock, which wraps: the unsigned difference is the age.
  return impl_->host->serviceTime - peer->lastReceiveTime;
}

bool NetTransport::Poll(TransportEvent& event, uint32_t waitMs) {
  if (!impl_->host) return false;
  ENetEvent raw{};
  while (enet_host_service(impl_->host, &raw, waitMs) > 0) {
    // Only the first pass may wait. If its event is skipped below, the loop goes on with what is
    // already there instead of waiting the full time again.
    waitMs = 0;
    switch (raw.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        uint32_t id = IdOf(raw.peer);
        // Our own outgoing connection keeps the id Connect gave it; an incoming one gets a new id.
        if (id == 0 || impl_->Find(id) != raw.peer) id = impl_->Adopt(raw.peer);
        event = TransportEvent{TransportEvent::EKind::Connected, id, raw.data, 0, {}};
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        uint32_t id = IdOf(raw.peer);
        bool known = id != 0 && impl_->Find(id) == raw.peer;
        if (known) {
          event = TransportEvent{TransportEvent::EKind::Received, id, 0, raw.channelID, {}};
          // Copied out because the packet is destroyed just below, whether or not its sender is
          // known.
          event.bytes.assign(raw.packet->data, raw.packet->data + raw.packet->dataLength);
        }
        enet_packet_destroy(raw.packet);
        if (known) return true;
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        uint32_t id = IdOf(raw.peer);
        if (id == 0 || impl_->Find(id) != raw.peer) break;
        impl_->Forget(id);
        event = TransportEvent{TransportEvent::EKind::Disconnected, id, raw.data, 0, {}};
        return true;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  return false;
}

void NetTransport::Flush() {
  if (impl_->host) enet_host_flush(impl_->host);
}

uint16_t NetTransport::LocalPort() const {
  if (!impl_->host) return 0;
  ENetAddress address{};
  if (enet_socket_get_address(impl_->host->socket, &address) != 0) return 0;
  return address.port;
}

// Limits unfinished incoming handshakes, which hold peer slots. Age counts from the first call
// that saw the handshake, so this must be called regularly for maxAgeMs to work. The result has
// one entry per freed slot, so an address can appear several times.
std::vector<std::string> NetTransport::ResetHalfOpen(size_t maxPerAddress, uint32_t maxAgeMs) {
  std::vector<std::string> freed;
  ENetHost* host = impl_->host;
  if (!host) return freed;
  enet_uint32 now = enet_time_get();
  struct Pending {
    ENetPeer* peer;
    enet_uint32 since;
  };
  // Keyed by host without the port, so handshakes from many ports of one address count together.
  std::map<enet_uint32, std::vector<Pending>> byAddress;
  std::unordered_map<ENetPeer*, std::pair<enet_uint32, enet_uint32>> seen;
  for (size_t i = 0; i < host->peerCount; ++i) {
    ENetPeer* peer = &host->peers[i];
    bool halfOpen = (peer->state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                     peer->state == ENET_PEER_STATE_CONNECTION_PENDING ||
                     peer->state == ENET_PEER_STATE_CONNECTION_SUCCEEDED) &&
                    IdOf(peer) == 0;
    if (!halfOpen) continue;
    auto known = impl_->halfOpenSince.find(peer);
    // A different connect id means the slot now holds a new handshake, whose age starts afresh.
    enet_uint32 since = known != impl_->halfOpenSince.end() && known->second.first == peer->connectID
                            ? known->second.second
                            : now;
    seen[peer] = {peer->connectID, since};
    byAddress[peer->address.host].push_back(Pending{peer, since});
  }
  // Replacing the map discards entries for handshakes that have since completed or gone.
  impl_->halfOpenSince = std::move(seen);
  for (auto& [address, pending] : byAddress) {
    std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) { return a.since < b.since; });
    // With 5 pending and a limit of 2 the excess is 3: the three oldest are reset whatever their
    // age, the other two only if they are past maxAgeMs.
    size_t excess = pending.size() > maxPerAddress ? pending.size() - maxPerAddress : 0;
    for (size_t i = 0; i < pending.size(); ++i) {
      // The oldest go first, so a real client that retries after a flood gets in.
      if (i >= excess && now - pending[i].since <= maxAgeMs) continue;
      char ip[64] = {};
      enet_address_get_host_ip(&pending[i].peer->address, ip, sizeof(ip));
      freed.emplace_back(ip);
      impl_->halfOpenSince.erase(pending[i].peer);
      enet_peer_reset(pending[i].peer);
    }
  }
  return freed;
}

std::string NetTransport::PeerAddress(uint32_t peerId) const {
  ENetPeer* peer = impl_->Find(peerId);
  if (!peer) return "?";
  char ip[64] = {};
  if (enet_address_get_host_ip(&peer->address, ip, sizeof(ip)) != 0) return "?";
  return std::string(ip) + ":" + std::to_string(peer->address.port);
}

// [SECTION] LossyLink

struct LossyLink::Impl {
  struct Client {
    ENetAddress address{};
    ENetSocket upstream = ENET_SOCKET_NULL;
  };
  struct Held {
    double due = 0.0;
    ENetSocket via = ENET_SOCKET_NULL;
    ENetAddress to{};
    std::vector<uint8_t> bytes;
  };

  ENetSocket front = ENET_SOCKET_NULL;
  ENetAddress target{};
  LinkFaults faults;
  std::mt19937_64 random;
  std::vector<Client> clients;
  std::vector<Held> held;
  Counts counts;

  static double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  double Draw() { return std::uniform_real_distribution<double>(0.0, 1.0)(random); }
  // With maxDelayMs at 200 the delay falls between 0 and 0.2 seconds; a setting of 0 counts as 1
  // ms.
  double Delay() { return Draw() * std::max<uint32_t>(faults.maxDelayMs, 1) / 1000.0; }

  static ENetSocket OpenSocket(const ENetAddress* bindTo) {
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return socket;
    // Service reads until a socket is empty, so a blocking socket would hang it there.
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    if (enet_socket_bind(socket, bindTo) != 0) {
      enet_socket_destroy(socket);
      return ENET_SOCKET_NULL;
    }
    return socket;
  }

  static void SendNow(ENetSocket via, const ENetAddress& to, std::span<const uint8_t> bytes) {
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(via, &to, &buffer, 1);
  }

  // The draws come in order, so later chances apply to what is left. With loss 0.1 and reorder
  // 0.2, about 10% is dropped, 18% held back and 72% sent at once. A held datagram is not counted
  // as passed and is not duplicated.
  void Pass(ENetSocket via, const ENetAddress& to, std::span<const uint8_t> bytes) {
    if (Draw() < faults.loss) {
      ++counts.dropped;
      return;
    }
    if (Draw() < faults.reorder) {
      ++counts.reordered;
      held.push_back(Held{Now() + Delay(), via, to, {bytes.begin(), bytes.end()}});
      return;
    }
    ++counts.passed;
    SendNow(via, to, bytes);
    if (Draw() < faults.duplicate) {
      ++counts.duplicated;
      held.push_back(Held{Now() + Delay(), via, to, {bytes.begin(), bytes.end()}});
    }
  }

  // Gives each client address its own upstream socket, so the target sees separate senders and a
  // reply's socket tells whose it is. The pointer is valid only until another client is added.
  Client* ClientFor(const ENetAddress& from) {
    for (Client& client : clients) {
      if (client.address.host == from.host && client.address.port == from.port) return &client;
    }
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    ENetSocket upstream = OpenSocket(&any);
    if (upstream == ENET_SOCKET_NULL) return nullptr;
    clients.push_back(Client{from, upstream});
    return &clients.back();
  }

  void Close() {
    for (Client& client : clients) enet_socket_destroy(client.upstream);
    clients.clear();
    // Held datagrams name the sockets being closed, so they must go too.
    held.clear();
    if (front != ENET_SOCKET_NULL) enet_socket_destroy(front);
    front = ENET_SOCKET_NULL;
  }
};

LossyLink::LossyLink() : impl_(std::make_unique<Impl>()) { InitialiseEnetOnce(); }

LossyLink::~LossyLink() { Stop(); }

bool LossyLink::Start(const std::string& targetHost, uint16_t targetPort, const LinkFaults& faults) {
  Stop();
  Impl& s = *impl_;
  if (enet_address_set_host(&s.target, targetHost.c_str()) != 0) return false;
  s.target.port = targetPort;
  ENetAddress local{};
  enet_address_set_host_ip(&local, "127.0.0.1");
  // Port 0 lets the system choose a free port; Port() tells clients which one.
  local.port = 0;
  s.front = Impl::OpenSocket(&local);
  SetFaults(faults);
  return s.front != ENET_SOCKET_NULL;
}

void LossyLink::Stop() { impl_->Close(); }

uint16_t LossyLink::Port() const {
  ENetAddress address{};
  if (impl_->front == ENET_SOCKET_NULL || enet_socket_get_address(impl_->front, &address) != 0) return 0;
  return address.port;
}

// Reseeds the generator, so a call in mid-run restarts the sequence of draws from the seed.
void LossyLink::SetFaults(const LinkFaults& faults) {
  impl_->faults = faults;
  impl_->random.seed(faults.seed);
}

const LossyLink::Counts& LossyLink::Stats() const { return impl_->counts; }

void LossyLink::Service() {
  Impl& s = *impl_;
  if (s.front == ENET_SOCKET_NULL) return;
  // Large enough for the biggest UDP datagram, so none is cut short.
  std::vector<uint8_t> data(64 * 1024);
  ENetBuffer buffer;
  buffer.data = data.data();
  buffer.dataLength = data.size();
  ENetAddress from{};
  int got = 0;
  // Bounded, so a flood on the link cannot keep the test's loop here.
  for (int i = 0; i < 10000 && (got = enet_socket_receive(s.front, &from, &buffer, 1)) > 0; ++i) {
    if (Impl::Client* client = s.ClientFor(from)) {
      s.Pass(client->upstream, s.target, std::span<const uint8_t>(data.data(), static_cast<size_t>(got)));
    }
  }
  for (size_t c = 0; c < s.clients.size(); ++c) {
    for (int i = 0; i < 10000 && (got = enet_socket_receive(s.clients[c].upstream, &from, &buffer, 1)) > 0; ++i) {
      // Replies leave through the front socket, so the client sees them come from the address it
      // sends to.
      s.Pass(s.front, s.clients[c].address, std::span<const uint8_t>(data.data(), static_cast<size_t>(got)));
    }
  }
  double now = Impl::Now();
  // Moves the due datagrams to the end, still in the order they were held, so they can be sent and
  // erased as one block. Delays are therefore only as fine as the interval between Service calls.
  auto due = std::stable_partition(s.held.begin(), s.held.end(), [&](const Impl::Held& h) { return h.due > now; });
  for (auto it = due; it != s.held.end(); ++it) Impl::SendNow(it->via, it->to, it->bytes);
  s.held.erase(due, s.held.end());
}

}  // namespace engine
