// One room on the server: its actors, properties, live views, event cache and time-to-live.
#include "platform/net/server/ServerRoom.h"

#include <algorithm>
#include <limits>

namespace engine::netserver {
namespace {

// Actor numbers stay below this so every view id of every actor fits in an int32.
constexpr int32_t kMaxActorNumber = std::numeric_limits<int32_t>::max() / NetViewId::PerActor - 1;

// A setting of 0 or less means the view-id limit alone applies; a larger setting than that limit
// is cut down to it.
int32_t MaxActorNumber(const RoomServerSettings& settings) {
  return settings.maxActorNumber > 0 ? std::min(settings.maxActorNumber, kMaxActorNumber) : kMaxActorNumber;
}

// Counts keys as well as encoded values: a 3-byte key with a 5-byte value costs 8 bytes.
size_t PropsBytes(const wire::RawProps& props) {
  size_t bytes = 0;
  for (const auto& [key, value] : props) bytes += key.size() + value.size();
  return bytes;
}

bool IsNullValue(const wire::RawValue& value) {
  return value.size() == 1 && value[0] == static_cast<uint8_t>(ENetValueType::Null);
}

/// `target` with `changes` applied (a Null value deletes its key), if it stays within the limits.
bool MergeProps(wire::RawProps& target, const wire::RawProps& changes, size_t maxCount, size_t maxBytes) {
  // The limits are checked on a copy, after deletions, so a refused change leaves target untouched
  // and a change that deletes one key and adds another can pass in a full set.
  wire::RawProps merged = target;
  for (const auto& [key, value] : changes) {
    if (IsNullValue(value)) {
      merged.erase(key);
    } else {
      merged[key] = value;
    }
  }
  if (merged.size() > maxCount || PropsBytes(merged) > maxBytes) return false;
  target = std::move(merged);
  return true;
}

// Sorting a copy puts equal keys side by side and leaves the caller's order alone.
bool UniqueKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

}  // namespace

// The room starts with no actors: the creator comes in through AddPlayer like everyone else.
// Requested limits are cut to the server's here, not refused.
ServerRoom::ServerRoom(ServerContext& context, std::string version, std::string name, uint8_t epoch,
                       const wire::CreateRoomMsg& options, std::string creatorHost)
    : context_(context),
      version_(std::move(version)),
      name_(std::move(name)),
      creatorHost_(std::move(creatorHost)),
      epoch_(epoch) {
  const RoomServerSettings& settings = context_.Settings();
  int cap = std::min(settings.maxPlayersPerRoom, static_cast<int>(wire::kMaxPlayersPerRoom));
  // With a cap of 64, a request for 0 gives 64 places, 200 gives 64 and 4 gives 4.
  maxPlayers_ = options.maxPlayers == 0 ? cap : std::min<int>(options.maxPlayers, cap);
  open_ = (options.flags & wire::kRoomOpen) != 0;
  visible_ = (options.flags & wire::kRoomVisible) != 0;
  cleanup_ = (options.flags & wire::kRoomCleanup) != 0;
  playerTtlMs_ = std::min(options.playerTtlMs, settings.maxPlayerTtlMs);
  emptyRoomTtlMs_ = std::min(options.emptyRoomTtlMs, settings.maxEmptyRoomTtlMs);
  // Options that passed ValidOptions always fit, because merging into an empty set can only drop
  // Null values. Others would leave the room without properties, as the result is not checked.
  MergeProps(props_, options.roomProps, settings.maxRoomProperties, settings.maxRoomPropertyBytes);
  lobbyKeys_ = options.lobbyKeys;
  masterOnlyKeys_ = options.masterOnlyKeys;
  masterOnlyMethods_ = options.masterOnlyMethods;
  ownerOnlyMethods_ = options.ownerOnlyMethods;
  // The empty time runs from creation, so a room whose creator never gets in still reaches
  // ShouldClose.
  emptySince_ = context_.Now();
}

// Must pass before the constructor runs. Only lobby keys that have a value count towards the
// listed bytes, as in ListedBytes; the keys must be unique because a repeated one would be counted
// twice there.
bool ServerRoom::ValidOptions(const wire::CreateRoomMsg& options, const RoomServerSettings& settings) {
  size_t listed = 0;
  for (const std::string& key : options.lobbyKeys) {
    auto it = options.roomProps.find(key);
    if (it != options.roomProps.end()) listed += key.size() + it->second.size();
  }
  return listed <= settings.maxListedPropertyBytes && options.roomProps.size() <= settings.maxRoomProperties &&
         PropsBytes(options.roomProps) <= settings.maxRoomPropertyBytes && UniqueKeys(options.lobbyKeys) &&
         UniqueKeys(options.masterOnlyKeys) && UniqueKeys(options.masterOnlyMethods) &&
         UniqueKeys(options.ownerOnlyMethods) && ValidPlayerProps(options.playerProps, settings);
}

bool ServerRoom::ValidPlayerProps(const wire::RawProps& props, const RoomServerSettings& settings) {
  return props.size() <= settings.maxPlayerProperties && PropsBytes(props) <= settings.maxPlayerPropertyBytes;
}

// [SECTION] Membership

int32_t ServerRoom::CheckJoin() const {
  if (!open_) return NetError::RoomClosed;
  if (PlacesTaken() >= maxPlayers_ || FreeActorNumber() == 0) return NetError::RoomFull;
  return 0;
}

// Returns 0 when no number is left. Fresh numbers are handed out first; only after the last one
// does the search for gaps begin. With last 5, nextActor_ 6 and taken numbers 1, 2, 2, 4, the
// candidate rises to 3 and stops at 4, so the newcomer is actor 3.
int32_t ServerRoom::FreeActorNumber() const {
  const int32_t last = MaxActorNumber(context_.Settings());
  if (nextActor_ <= last) return nextActor_;
  // A departed player's objects can stay under the master with its number in their ids; that
  // number waits until they are gone, so a newcomer never inherits them.
  std::vector<int32_t> taken;
  taken.reserve(actors_.size() + views_.size());
  for (const auto& [number, actor] : actors_) taken.push_back(number);
  for (const auto& [viewId, creator] : views_) taken.push_back(NetViewId::CreatorOf(viewId));
  std::sort(taken.begin(), taken.end());
  int32_t candidate = 1;
  // Repeated numbers and the 0 of room-owned views are below the candidate and are passed over.
  for (int32_t number : taken) {
    if (number > candidate) break;
    if (number == candidate) ++candidate;
  }
  return candidate <= last ? candidate : 0;
}

int ServerRoom::KeptPlacesOf(const std::string& host) const {
  int kept = 0;
  for (const auto& [number, actor] : actors_) {
    if (actor.peer == 0 && actor.host == host) ++kept;
  }
  return kept;
}

// Adds to the counts already in byHost and does not reset them, so one map can gather the sums of
// several rooms.
void ServerRoom::CountKeptPlaces(std::map<std::string, int>& byHost) const {
  for (const auto& [number, actor] : actors_) {
    if (actor.peer == 0) ++byHost[actor.host];
  }
}

// One share per place and one for the room itself (what players who left for good buffered on
// objects that stay), so the shares never add up to more than the room's cache.
size_t ServerRoom::CacheShareBytes() const {
  return context_.Settings().maxCacheBytesPerRoom / static_cast<size_t>(std::max(maxPlayers_, 1) + 1);
}

// With 20000 events and 64 places a share is 307 events; 65 shares make 19955, within the room's
// limit.
size_t ServerRoom::CacheShareEvents() const {
  return context_.Settings().maxCachedEventsPerRoom / static_cast<size_t>(std::max(maxPlayers_, 1) + 1);
}

size_t ServerRoom::ListedBytes() const {
  size_t bytes = 0;
  for (const std::string& key : lobbyKeys_) {
    auto it = props_.find(key);
    if (it != props_.end()) bytes += key.size() + it->second.size();
  }
  return bytes;
}

// Expects that CheckJoin just returned 0. The newcomer gets its own snapshot and the cached events
// before the others hear of it, and the notice to the others leaves it out.
int32_t ServerRoom::AddPlayer(uint32_t peer, std::string nickName, const wire::RawProps& props, bool created,
                              std::string host) {
  if (!created) joinedByOthers_ = true;
  Actor actor;
  actor.number = FreeActorNumber();
  // Never lowered, so a reused number leaves nextActor_ past the limit and the gap search stays in
  // use.
  nextActor_ = std::max(nextActor_, actor.number + 1);
  actor.host = std::move(host);
  actor.nickName = std::move(nickName);
  actor.peer = peer;
  actor.rejoinKey = context_.NewRejoinKey();
  const RoomServerSettings& settings = context_.Settings();
  MergeProps(actor.props, props, settings.maxPlayerProperties, settings.maxPlayerPropertyBytes);
  Actor& added = actors_.emplace(actor.number, std::move(actor)).first->second;
  // Set before SendJoined, so the first player's snapshot already names it as master.
  if (master_ == 0) master_ = added.number;
  SendJoined(added, created);
  SendToAll(wire::Encode(wire::PlayerJoinedMsg{WireOf(added), 0}), added.number);
  lobbyDirty_ = true;
  return added.number;
}

// An unknown actor and a wrong key give the same error. The connection state is not looked at: an
// actor that still has a peer passes too, and PeerOf tells which one.
int32_t ServerRoom::CheckRejoin(int32_t actor, uint64_t key) const {
  auto it = actors_.find(actor);
  if (it == actors_.end() || it->second.rejoinKey != key) return NetError::RejoinNotPossible;
  return 0;
}

// Returns 0 both for an unknown actor and for an inactive one, so 0 means that nothing can be sent
// to it.
uint32_t ServerRoom::PeerOf(int32_t actor) const {
  auto it = actors_.find(actor);
  return it == actors_.end() ? 0 : it->second.peer;
}

// Gives the kept actor a new connection under its old number, key, properties and objects, then
// replays the whole room state to it. It becomes master only if the room has none; a master who
// dropped and was replaced does not get the role back.
void ServerRoom::Rejoin(uint32_t peer, int32_t number, std::string host) {
  auto it = actors_.find(number);
  if (it == actors_.end()) return;
  Actor& actor = it->second;
  actor.peer = peer;
  actor.host = std::move(host);
  actor.inactiveSince = 0.0;
  if (master_ == 0) master_ = number;
  SendJoined(actor, false);
  SendToAll(wire::Encode(wire::PlayerJoinedMsg{WireOf(actor), 1}), number);
  lobbyDirty_ = true;
}

// Keeps the place only if the room has a player time-to-live. For an actor already inactive that
// does nothing, so a second leave cannot restart its time.
void ServerRoom::Leave(int32_t number, bool keepPlace) {
  auto it = actors_.find(number);
  if (it == actors_.end()) return;
  if (keepPlace && playerTtlMs_ > 0) {
    if (it->second.peer != 0) MakeInactive(it->second);
  } else {
    RemoveForGood(number);
  }
}

// Unlike Leave, this keeps the place even with a time-to-live of 0; the next Tick then removes the
// actor.
void ServerRoom::Deactivate(int32_t number) {
  auto it = actors_.find(number);
  if (it != actors_.end() && it->second.peer != 0) MakeInactive(it->second);
}

void ServerRoom::MakeInactive(Actor& actor) {
  // Cleared first, so that the notice below skips the lost connection and ChooseMaster cannot pick
  // this actor again.
  actor.peer = 0;
  actor.inactiveSince = context_.Now();
  SendToAll(wire::Encode(wire::PlayerLeftMsg{actor.number, 1}));
  if (master_ == actor.number) ChooseMaster();
  lobbyDirty_ = true;
}

// The actor is erased before its leftovers are sorted out, so it gets none of the messages below
// and CacheRemove has no share left to refund. The others see its objects destroyed before they
// see it leave.
void ServerRoom::RemoveForGood(int32_t number) {
  actors_.erase(number);
  CleanUpActor(number);
  SendToAll(wire::Encode(wire::PlayerLeftMsg{number, 0}));
  if (master_ == number) ChooseMaster();
  // Inactive players still count as present, so the room's empty time starts only when the last
  // place is given up.
  if (actors_.empty()) emptySince_ = context_.Now();
  lobbyDirty_ = true;
}

void ServerRoom::CleanUpActor(int32_t number) {
  if (cleanup_) {
    // Ids are collected first because RemoveView erases from views_, which would break the loop
    // over it.
    std::vector<int32_t> owned;
    for (const auto& [viewId, creator] : views_) {
      if (creator == number) owned.push_back(viewId);
    }
    for (int32_t viewId : owned) {
      RemoveView(viewId);
      SendToAll(wire::Encode(wire::DestroyMsg{viewId}));
    }
  }
  // The objects that stay (room objects it made as master, or all of its own without cleanup)
  // now belong to the room. So do the calls it buffered on objects that stay (a station
  // upgrade, its turret's model and levels): they are the room's state, and late joiners must
  // replay them. They move to the room's own share of the cache, so that players passing
  // through cannot fill the cache for the rest; what does not fit is dropped and counted.
  const size_t shareBytes = CacheShareBytes(), shareEvents = CacheShareEvents();
  size_t dropped = 0;
  // Walks from the oldest event on, so older calls get the room's share first. No event may keep
  // this number as its sender: once the number is reused, removing such an event would be
  // subtracted from the newcomer's share.
  for (CachedEvent& event : cache_) {
    if (event.sender != number) continue;
    // Creations move to the room without using its share; if one were dropped, late joiners would
    // get calls for an object they never created.
    if (event.isInstantiate) {
      event.sender = 0;
    } else if (leftBehindEvents_ < shareEvents && leftBehindBytes_ + event.packet.size() <= shareBytes) {
      event.sender = 0;
      event.leftBehind = true;
      leftBehindBytes_ += event.packet.size();
      ++leftBehindEvents_;
    } else {
      ++dropped;
    }
  }
  if (dropped == 0) return;
  CacheRemove([&](const CachedEvent& e) { return e.sender == number; });
  context_.Refuse("left-behind calls over the room's share",
                  name_ + " actor " + std::to_string(number) + ": " + std::to_string(dropped) + " calls");
}

// Takes the first connected actor in the order of actors_. With nobody connected, master_ becomes
// 0 and no message goes out; the next AddPlayer or Rejoin then fills the role.
void ServerRoom::ChooseMaster() {
  int32_t chosen = 0;
  for (const auto& [number, actor] : actors_) {
    if (actor.peer != 0) {
      chosen = number;
      break;
    }
  }
  if (chosen == master_) return;
  master_ = chosen;
  if (chosen != 0) SendToAll(wire::Encode(wire::MasterChangedMsg{chosen}));
}

wire::PlayerWire ServerRoom::WireOf(const Actor& actor) const {
  return wire::PlayerWire{actor.number, actor.nickName, static_cast<uint8_t>(actor.peer == 0 ? 1 : 0), actor.props};
}

// Sends one actor the full state of the room. The actor must already be in actors_ with its peer
// set, because the player list is built from there and includes the actor itself.
void ServerRoom::SendJoined(const Actor& actor, bool created) {
  wire::JoinedRoomMsg joined;
  joined.created = created ? 1 : 0;
  joined.name = name_;
  joined.maxPlayers = static_cast<uint8_t>(maxPlayers_);
  joined.flags = static_cast<uint8_t>((open_ ? wire::kRoomOpen : 0) | (visible_ ? wire::kRoomVisible : 0) |
                                      (cleanup_ ? wire::kRoomCleanup : 0));
  joined.playerTtlMs = playerTtlMs_;
  joined.emptyRoomTtlMs = emptyRoomTtlMs_;
  joined.roomProps = props_;
  joined.lobbyKeys = lobbyKeys_;
  joined.masterOnlyKeys = masterOnlyKeys_;
  joined.levelIndex = levelIndex_;
  joined.masterActor = master_;
  joined.localActor = actor.number;
  joined.rejoinKey = actor.rejoinKey;
  joined.epoch = epoch_;
  // The next unused serials let a returning player, or a new master, go on numbering views without
  // repeating an id.
  joined.nextViewSerial = actor.nextViewSerial;
  joined.nextRoomViewSerial = nextRoomViewSerial_;
  for (const auto& [number, other] : actors_) joined.players.push_back(WireOf(other));
  context_.Send(actor.peer, ETransportDelivery::Reliable, wire::Encode(joined));
  // The cache follows in send order on the same ordered channel, so every call comes after its view.
  for (const CachedEvent& event : cache_) context_.Send(actor.peer, ETransportDelivery::Reliable, event.packet);
}

// [SECTION] Requests

bool ServerRoom::IsMasterOnly(const std::string& key) const {
  return std::find(masterOnlyKeys_.begin(), masterOnlyKeys_.end(), key) != masterOnlyKeys_.end();
}

bool ServerRoom::IsLobbyKey(const std::string& key) const {
  return std::find(lobbyKeys_.begin(), lobbyKeys_.end(), key) != lobbyKeys_.end();
}

bool ServerRoom::SetRoomProps(int32_t actor, const wire::RawProps& props) {
  if (props.empty()) return false;
  bool lobbyChange = false;
  // Every key is checked before anything changes, so one master-only key from another player
  // refuses the whole request.
  for (const auto& [key, value] : props) {
    if (IsMasterOnly(key) && actor != master_) return false;
    lobbyChange = lobbyChange || IsLobbyKey(key);
  }
  const RoomServerSettings& settings = context_.Settings();
  // The old set is copied only when a lobby key changes, as only then can the listed-size check
  // below fail after the merge.
  wire::RawProps before = lobbyChange ? props_ : wire::RawProps{};
  if (!MergeProps(props_, props, settings.maxRoomProperties, settings.maxRoomPropertyBytes)) return false;
  if (lobbyChange && ListedBytes() > settings.maxListedPropertyBytes) {
    props_ = std::move(before);
    context_.Refuse("listed property bytes", name_);
    return false;
  }
  SendToAll(wire::Encode(wire::RoomPropsChangedMsg{actor, props}));
  lobbyDirty_ = lobbyDirty_ || lobbyChange;
  return true;
}

bool ServerRoom::SetPlayerProps(int32_t actor, const wire::RawProps& props) {
  auto it = actors_.find(actor);
  if (it == actors_.end() || props.empty()) return false;
  const RoomServerSettings& settings = context_.Settings();
  if (!MergeProps(it->second.props, props, settings.maxPlayerProperties, settings.maxPlayerPropertyBytes)) return false;
  SendToAll(wire::Encode(wire::PlayerPropsChangedMsg{actor, props}));
  return true;
}

// The mask picks the flags to change and flags gives their values: a mask of kRoomOpen with flags
// 0 closes the room and leaves its visibility alone. A mask with a bit other than open or visible
// is refused, so cleanup stays as it was at creation.
bool ServerRoom::SetFlags(int32_t actor, uint8_t mask, uint8_t flags) {
  constexpr uint8_t kChangeable = wire::kRoomOpen | wire::kRoomVisible;
  if (actor != master_ || mask == 0 || (mask & ~kChangeable) != 0) return false;
  if (mask & wire::kRoomOpen) open_ = (flags & wire::kRoomOpen) != 0;
  if (mask & wire::kRoomVisible) visible_ = (flags & wire::kRoomVisible) != 0;
  uint8_t now = static_cast<uint8_t>((open_ ? wire::kRoomOpen : 0) | (visible_ ? wire::kRoomVisible : 0));
  SendToAll(wire::Encode(wire::RoomFlagsChangedMsg{now}));
  lobbyDirty_ = true;
  return true;
}

// The one rule for who may stream, clear calls or make owner-only calls on a view. If actor 3 made
// it and is disconnected while actor 1 is master, the answer is 1; with no master either it is 0.
int32_t ServerRoom::ControllerOf(int32_t viewId) const {
  if (NetViewId::IsRoomView(viewId)) return master_;
  auto it = views_.find(viewId);
  int32_t creator = it == views_.end() ? NetViewId::CreatorOf(viewId) : it->second;
  // A dropped owner's objects pass to the master at once, and come back if it rejoins.
  auto owner = actors_.find(creator);
  return owner != actors_.end() && owner->second.peer != 0 ? creator : master_;
}

// Scene views count as existing without an entry in views_.
bool ServerRoom::ViewExists(int32_t viewId) const {
  return NetViewId::IsSceneView(viewId) || views_.count(viewId) != 0;
}

bool ServerRoom::Instantiate(int32_t actor, const wire::InstantiateReqMsg& request) {
  const RoomServerSettings& settings = context_.Settings();
  int32_t viewId = request.viewId;
  if (viewId <= 0 || request.templateName.empty()) return false;
  int32_t creator = NetViewId::CreatorOf(viewId);
  // The id holds its creator and a serial: 3 * PerActor + 7 has serial 7.
  uint32_t serial = static_cast<uint32_t>(viewId % NetViewId::PerActor);
  // Creator 0 marks an object of the room, which only the master may make. Otherwise players may
  // use only ids in their own range, and serial 0 is not one of them.
  if (creator == 0) {
    if (actor != master_ || NetViewId::IsSceneView(viewId)) return false;
  } else if (creator != actor || serial == 0) {
    return false;
  }
  if (views_.count(viewId) || views_.size() >= settings.maxLiveViewsPerRoom) return false;

  wire::InstantiateMsg event{viewId,       creator,       context_.Now(), request.templateName,
                             request.pose, request.group, request.data};
  std::vector<uint8_t> packet = wire::Encode(event);
  // Cached before the view is recorded: if the cache refuses, neither views_ nor the other players
  // learn of the object. The sender is the actor even for a room object, so the master's share
  // pays for it.
  if (!CacheAdd(viewId, actor, true, packet)) return false;
  views_[viewId] = creator;
  if (creator == 0) {
    nextRoomViewSerial_ = std::max(nextRoomViewSerial_, serial + 1);
  } else {
    Actor& owner = actors_.at(actor);
    // After serial 7 the next is 8, and a later serial 4 leaves it at 8.
    owner.nextViewSerial = std::max(owner.nextViewSerial, serial + 1);
  }
  SendToAll(packet, actor);
  return true;
}

// Scene views have no entry in views_, so they are refused here. The master may destroy an object
// it does not control.
bool ServerRoom::Destroy(int32_t actor, int32_t viewId) {
  if (!views_.count(viewId)) return false;
  if (actor != ControllerOf(viewId) && actor != master_) return false;
  RemoveView(viewId);
  SendToAll(wire::Encode(wire::DestroyMsg{viewId}), actor);
  return true;
}

bool ServerRoom::Rpc(int32_t actor, const wire::RpcReqMsg& request) {
  if (!ViewExists(request.viewId)) return false;
  bool masterOnly =
      std::find(masterOnlyMethods_.begin(), masterOnlyMethods_.end(), request.method) != masterOnlyMethods_.end();
  bool ownerOnly =
      std::find(ownerOnlyMethods_.begin(), ownerOnlyMethods_.end(), request.method) != ownerOnlyMethods_.end();
  // Control follows ControllerOf, so while an owner is disconnected the master may make owner-only
  // calls on its objects.
  if ((masterOnly && actor != master_) || (ownerOnly && actor != ControllerOf(request.viewId))) {
    context_.Refuse(masterOnly ? "master-only call" : "owner-only call",
                    "\"" + request.method + "\" on view " + std::to_string(request.viewId) + " from actor " +
                        std::to_string(actor) + " in " + name_);
    return false;
  }
  wire::RpcMsg event{request.viewId, actor, context_.Now(), request.method, request.args};
  std::vector<uint8_t> packet = wire::Encode(event);
  auto target = static_cast<ERpcTarget>(request.target);
  // Goes to the master alone, even when the master is the caller, and is not cached. Without a
  // connected master the call fails.
  if (target == ERpcTarget::MasterClient) {
    uint32_t masterPeer = PeerOf(master_);
    if (masterPeer == 0) return false;
    context_.Send(masterPeer, ETransportDelivery::Reliable, packet);
    return true;
  }
  bool buffered = target == ERpcTarget::AllBuffered || target == ERpcTarget::OthersBuffered;
  // A call the cache refuses is not sent at all; otherwise present players would have seen a call
  // that late joiners never get.
  if (buffered && !CacheAdd(request.viewId, actor, false, packet)) return false;
  // The caller ran an All call itself already, so All and Others reach the same peers.
  SendToAll(packet, actor);
  return true;
}

bool ServerRoom::ClearRpcs(int32_t actor, int32_t viewId) {
  if (!ViewExists(viewId)) return false;
  if (actor != ControllerOf(viewId) && actor != master_) return false;
  // The creation event stays, so late joiners still get the object, only without its past calls.
  CacheRemove([&](const CachedEvent& e) { return e.viewId == viewId && !e.isInstantiate; });
  return true;
}

bool ServerRoom::Stream(int32_t actor, const wire::StreamReqMsg& request, ETransportDelivery delivery) {
  if (!ViewExists(request.viewId)) return false;
  if (actor != ControllerOf(request.viewId)) {
    // Also what a former controller sends in the moment control passes on.
    context_.Refuse("stream from a non-controller", "view " + std::to_string(request.viewId) + " from actor " +
                                                        std::to_string(actor) + " in " + name_);
    return false;
  }
  StreamState& state = streams_[request.viewId];
  // A new controller (the master after a hand-over) starts its own numbering.
  if (state.lastSender == actor && request.sequence <= state.lastSequence) {
    ++context_.Stats().staleStreams;
    return true;
  }
  state.lastSender = actor;
  state.lastSequence = request.sequence;
  // Receivers get the server's own count, which goes on rising across a change of controller:
  // after 40 updates from the owner, the master's first one goes out as 41, whatever number the
  // master gave it.
  ++state.outSequence;
  // The owner's own estimate of server time, kept within what the server can vouch for.
  double now = context_.Now();
  // At now 100, a claimed 100.2 becomes 100 and a claimed 90 becomes 95.
  double sendTime = std::clamp(request.sendTime, now - 5.0, now);
  wire::StreamMsg event{epoch_, request.viewId, actor, state.outSequence, sendTime, request.payload};
  if (delivery == ETransportDelivery::Unsequenced) {
    context_.QueueStream(ActivePeers(actor), wire::Encode(event));
  } else {
    SendToAll(wire::Encode(event), actor, delivery);
  }
  return true;
}

bool ServerRoom::LoadLevel(int32_t actor, int32_t levelIndex) {
  if (actor != master_) return false;
  // Kept for later joiners, who get it in their snapshot; the message goes only to the players
  // present, without the master who asked.
  levelIndex_ = levelIndex;
  SendToAll(wire::Encode(wire::LevelLoadMsg{levelIndex}), actor);
  return true;
}

// [SECTION] Cache and views

bool ServerRoom::CacheAdd(int32_t viewId, int32_t sender, bool isInstantiate, std::vector<uint8_t> packet) {
  const RoomServerSettings& settings = context_.Settings();
  if (cache_.size() >= settings.maxCachedEventsPerRoom || cacheBytes_ + packet.size() > settings.maxCacheBytesPerRoom) {
    context_.Refuse("room cache full", name_);
    return false;
  }
  auto owner = actors_.find(sender);
  if (owner != actors_.end()) {
    Actor& actor = owner->second;
    if (actor.cacheEvents >= CacheShareEvents() || actor.cacheBytes + packet.size() > CacheShareBytes()) {
      context_.Refuse("player cache share", name_ + " actor " + std::to_string(sender));
      return false;
    }
    actor.cacheBytes += packet.size();
    ++actor.cacheEvents;
  }
  cacheBytes_ += packet.size();
  cache_.push_back(CachedEvent{viewId, sender, isInstantiate, false, std::move(packet)});
  return true;
}

template <class Pred>
void ServerRoom::CacheRemove(Pred pred) {
  // The predicate also does the bookkeeping, which works because remove_if calls it exactly once
  // per event. It also keeps the order of the remaining events, which SendJoined relies on when it
  // replays them.
  auto removed = std::remove_if(cache_.begin(), cache_.end(), [&](const CachedEvent& e) {
    if (!pred(e)) return false;
    cacheBytes_ -= e.packet.size();
    if (e.leftBehind) {
      leftBehindBytes_ -= e.packet.size();
      --leftBehindEvents_;
    }
    // Refunds a sender still in the room, connected or not. Events handed to the room have sender
    // 0 and match no actor.
    auto owner = actors_.find(e.sender);
    if (owner != actors_.end()) {
      owner->second.cacheBytes -= e.packet.size();
      --owner->second.cacheEvents;
    }
    return true;
  });
  cache_.erase(removed, cache_.end());
}

// Drops the cached calls of every sender on this view, not just the owner's. Erasing the stream
// state lets a new view with the same id start its numbering afresh.
void ServerRoom::RemoveView(int32_t viewId) {
  views_.erase(viewId);
  streams_.erase(viewId);
  CacheRemove([&](const CachedEvent& e) { return e.viewId == viewId; });
}

std::vector<uint32_t> ServerRoom::ActivePeers(int32_t except) const {
  std::vector<uint32_t> peers;
  for (const auto& [number, actor] : actors_) {
    if (actor.peer != 0 && number != except) peers.push_back(actor.peer);
  }
  return peers;
}

void ServerRoom::SendToAll(std::span<const uint8_t> packet, int32_t except, ETransportDelivery delivery) {
  std::vector<uint32_t> peers = ActivePeers(except);
  context_.SendToMany(peers, delivery, packet);
}

// [SECTION] Time and lobby

void ServerRoom::Tick(double now) {
  // Collected first, since RemoveForGood erases from actors_ during what would be the loop. With a
  // time-to-live of 60000 ms, a player inactive since 100.0 goes at 160.0.
  std::vector<int32_t> expired;
  for (const auto& [number, actor] : actors_) {
    if (actor.peer == 0 && (now - actor.inactiveSince) * 1000.0 >= playerTtlMs_) expired.push_back(number);
  }
  for (int32_t number : expired) RemoveForGood(number);
}

// A room that asked for 300000 ms closes after 10000 ms by the default limit if nobody but its
// creator joined. A rejoin does not count as another player joining.
uint32_t ServerRoom::EmptyTtlMs() const {
  return joinedByOthers_ ? emptyRoomTtlMs_ : std::min(emptyRoomTtlMs_, context_.Settings().maxUnjoinedEmptyRoomTtlMs);
}

bool ServerRoom::ShouldClose(double now) const {
  return actors_.empty() && (now - emptySince_) * 1000.0 >= EmptyTtlMs();
}

// The earliest time at which Tick or ShouldClose has something to do, or infinity while everyone
// is connected. A room empty since 50.0 with 10000 ms to live gives 60.0.
double ServerRoom::NextDeadline() const {
  if (actors_.empty()) return emptySince_ + EmptyTtlMs() / 1000.0;
  double next = std::numeric_limits<double>::infinity();
  for (const auto& [number, actor] : actors_) {
    if (actor.peer == 0) next = std::min(next, actor.inactiveSince + playerTtlMs_ / 1000.0);
  }
  return next;
}

wire::RoomListEntry ServerRoom::ListEntry() const {
  wire::RoomListEntry entry;
  entry.name = name_;
  entry.playerCount = static_cast<uint8_t>(std::min(PlacesTaken(), 255));
  entry.maxPlayers = static_cast<uint8_t>(maxPlayers_);
  entry.flags = static_cast<uint8_t>((open_ ? wire::kRoomOpen : 0) | (visible_ ? wire::kRoomVisible : 0));
  for (const std::string& key : lobbyKeys_) {
    auto it = props_.find(key);
    // Lobby keys without a value are left out; the size of the rest is held down by ValidOptions
    // and SetRoomProps.
    if (it != props_.end()) entry.props.emplace(key, it->second);
  }
  return entry;
}

// Reading clears the mark, so several changes between two calls are reported as one, and the
// caller must act on a true result.
bool ServerRoom::TakeLobbyDirty() {
  bool dirty = lobbyDirty_;
  lobbyDirty_ = false;
  return dirty;
}

}  // namespace engine::netserver
