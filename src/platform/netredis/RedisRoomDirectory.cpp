// The room directory of a region spread over processes on many hosts, kept in Redis.
#include "platform/netredis/RedisRoomDirectory.h"

#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/netredis/RedisDirectoryScripts.h"

namespace engine::netserver {
namespace {

using Reply = RedisLink::Reply;
namespace script = redisscript;

/// Server ids are process * 256 + thread, and must stay an int.
constexpr int64_t kMaxProcess = (INT_MAX / 256) - 1;
/// Lobby changes read in one go, and goes per worker turn.
constexpr int kChangesPerRead = 1000;
// At 1000 changes a read this allows 8000 per turn; then ReadChanges returns even if more are
// waiting, so that a flood of changes cannot keep the worker from its next beat.
constexpr int kReadsPerTurn = 8;
// The longest wait between two worker turns. Other processes' lobby changes are polled, not
// pushed, so this also sets how soon an idle worker looks for them.
constexpr auto kWorkerTurn = std::chrono::milliseconds(10);
// Open loads these and files each hash under the string's address, so Run must be given the same
// objects, not copies. A script left out of the list would still work, but through a NOSCRIPT
// answer and a second call.
const std::vector<const std::string*> kScripts = {
    &script::kJoin,        &script::kBeat,         &script::kRepublish,         &script::kLeave,
    &script::kAddRoom,     &script::kRemoveRoom,   &script::kServerOf,          &script::kLeastLoaded,
    &script::kAddConnection, &script::kRemoveConnection, &script::kKeptElsewhere, &script::kPublishTally,
    &script::kLobbyRequest, &script::kPublishListing, &script::kWholeList,     &script::kAddServer};

// Drives the worker's beat and retry times, which must not jump when the system's date is set.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Wall time, the one clock that processes on different hosts have in common; the region's epoch is
// measured on it.
double UnixSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

/// "PORT HOST", how a server's address is kept.
std::string FormatAddress(const RoomDirectory::Address& address) {
  return std::to_string(address.port) + " " + address.host;
}

bool ParseServerAddress(const std::string& text, RoomDirectory::Address& address) {
  // The number must end exactly at the first space: "7777 HOST" gives port 7777, while "77x HOST"
  // and the empty text of a server that has no address yet are refused. On false the output is
  // left as it was.
  size_t space = text.find(' ');
  if (space == std::string::npos || space == 0) return false;
  char* end = nullptr;
  long port = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + space || port <= 0 || port > 65535) return false;
  address.port = static_cast<uint16_t>(port);
  address.host = text.substr(space + 1);
  return true;
}

/// A stream id "MS-SEQ" as a pair, for comparing.
std::pair<uint64_t, uint64_t> StreamId(const std::string& id) {
  // Ids are compared as numbers because text order would be wrong: "999-0" comes before "1000-0"
  // here but after it as a string. An id without a dash gets sequence 0.
  char* end = nullptr;
  uint64_t ms = std::strtoull(id.c_str(), &end, 10);
  uint64_t seq = *end == '-' ? std::strtoull(end + 1, nullptr, 10) : 0;
  return {ms, seq};
}

/// The encoded lobby entry of one room, as the list and the change stream keep it.
std::string EncodeEntry(const wire::RoomListEntry& entry) {
  wire::RoomListMsg message;
  message.rooms.push_back(entry);
  // The stored bytes do not carry the removed flag. A removal travels as the stream's x field, and
  // ApplyChange sets the flag again on the way in.
  message.rooms.back().flags &= static_cast<uint8_t>(~wire::kRoomRemoved);
  std::vector<uint8_t> bytes = wire::Encode(message);
  return std::string(bytes.begin(), bytes.end());
}

/// The entry and its game version from a room key and its encoded entry; false if they do not fit.
bool DecodeEntry(const std::string& key, const std::string& bytes, std::string& version, wire::RoomListEntry& entry) {
  wire::RoomListMsg message;
  auto data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!wire::Decode(std::span<const uint8_t>(data, bytes.size()), message) || message.rooms.size() != 1) return false;
  // From here on the entry is overwritten even if the key turns out not to match.
  entry = std::move(message.rooms.front());
  // The key is the version, a line break, then the name.
  if (key.size() <= entry.name.size() || key.compare(key.size() - entry.name.size(), entry.name.size(), entry.name) != 0 ||
      key[key.size() - entry.name.size() - 1] != '\n') {
    return false;
  }
  // For the key "1.2\nArena" the name takes the last 5 of 9 characters, the line break sits at
  // index 3 and the version is the first 3. Measuring from the end means that a line break within
  // the name does not shift the split.
  version = key.substr(0, key.size() - entry.name.size() - 1);
  return true;
}

}  // namespace

// [SECTION] Options

bool RedisRoomDirectory::ParseAddress(const std::string& url, std::string& host, uint16_t& port, std::string& error) {
  const std::string scheme = "redis://";
  if (url.compare(0, scheme.size(), scheme) != 0) {
    error = "the directory address must start with redis://";
    return false;
  }
  std::string rest = url.substr(scheme.size());
  if (rest.find('@') != std::string::npos) {
    error = "the directory address must not hold a user or password: put the password in --directory-auth FILE";
    return false;
  }
  // The host, bracketed when it is an IPv6 address; then nothing, or ":PORT".
  std::string after;
  // "[HOST]:7000" gives the text between the brackets and ":7000". A bracket that is not closed
  // leaves the host empty, which the check below refuses.
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    host = close == std::string::npos ? std::string() : rest.substr(1, close - 1);
    after = close == std::string::npos ? std::string() : rest.substr(close + 1);
  } else {
    // The first colon splits, so an IPv6 address without brackets ends up with an empty host or
    // with a port that does not parse.
    size_t colon = rest.find(':');
    host = rest.substr(0, colon);
    after = colon == std::string::npos ? std::string() : rest.substr(colon);
  }
  if (host.empty() || host.find('/') != std::string::npos) {
    error = "the directory address must be redis://HOST:PORT";
    return false;
  }
  // Redis's standard port, used when the address names none.
  port = 6379;
  if (after.empty()) return true;
  char* end = nullptr;
  // Text after the closing bracket that does not start with a colon leaves `end` null and is
  // refused below, as are a lone ":" and anything that follows the digits, such as a path.
  long value = after.front() == ':' ? std::strtol(after.c_str() + 1, &end, 10) : 0;
  if (!end || end == after.c_str() + 1 || *end != '\0' || value <= 0 || value > 65535) {
    error = "the directory address's port must be a number from 1 to 65535";
    return false;
  }
  port = static_cast<uint16_t>(value);
  return true;
}

bool RedisRoomDirectory::ReadPasswordFile(const std::string& path, std::string& password, std::string& error,
                                          std::string& warning) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the directory password file " + path;
    return false;
  }
  // One byte more than the limit: a file that fills the buffer is too long, and this shows without
  // reading the rest of it.
  std::string text(4097, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > 4096) {
    error = "the directory password file " + path + " is too long for a password";
    return false;
  }
  size_t lineEnd = text.find('\n');
  std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
  password = text.substr(0, lineEnd);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  // Line ends after the first line are accepted, so a file that closes with one or several still
  // holds a single password. Any other character there is refused, spaces included.
  if (rest.find_first_not_of("\r\n") != std::string::npos) {
    error = "the directory password file " + path + " holds more than one line";
    return false;
  }
  if (password.empty()) {
    error = "the directory password file " + path + " is empty";
    return false;
  }
  // Loose permissions give a warning and not a failure: the password is used either way.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH))) {
    warning = "the directory password file " + path + " can be read by other users";
  }
  return true;
}

// [SECTION] Joining and leaving

RedisRoomDirectory::RedisRoomDirectory(Options options) : options_(std::move(options)) {
  // Log calls the function without testing it, so an empty one is replaced by one that does
  // nothing.
  if (!options_.log) options_.log = [](const std::string&) {};
}

RedisRoomDirectory::~RedisRoomDirectory() { Close(); }

void RedisRoomDirectory::Log(const std::string& line) const { options_.log("region directory: " + line); }

std::string RedisRoomDirectory::Where() const {
  bool v6 = options_.host.find(':') != std::string::npos;
  return "redis://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(options_.port);
}

// The order matters. Scripts are loaded before the first Run, the process number is needed by
// everything published under it, and the worker starts last because from then on link_ belongs to
// it. Redis does not count this process as alive until Republish sets its alive key.
bool RedisRoomDirectory::Open() {
  if (!link_.Connect(options_.host, options_.port, options_.password, options_.timeoutSeconds)) {
    Log("cannot reach " + Where() + ": " + link_.Error());
    return false;
  }
  for (const std::string* text : kScripts) {
    Reply reply;
    if (!link_.Call({"SCRIPT", "LOAD", *text}, reply) || reply.IsError()) {
      Log("cannot load the directory's scripts into " + Where() + ": " + (reply.IsError() ? reply.text : link_.Error()));
      return false;
    }
    scriptShas_[text] = reply.text;
  }
  char epoch[32];
  std::snprintf(epoch, sizeof(epoch), "%.6f", UnixSeconds());
  Reply joined;
  // An error reply has no elements, so the size test catches a failed script as well as an odd
  // answer.
  if (!Run(link_, script::kJoin, {epoch}, joined) || joined.elements.size() != 2) {
    Log("cannot join the region at " + Where() + ": " + (joined.IsError() ? joined.text : link_.Error()));
    return false;
  }
  process_ = joined.elements[0].Integer();
  epoch_ = std::strtod(joined.elements[1].text.c_str(), nullptr);
  // The bound keeps the highest id inside an int: 8388606 * 256 + 255 is 2147483391, just under
  // INT_MAX.
  if (process_ <= 0 || process_ > kMaxProcess || epoch_ <= 0.0) {
    Log("the region at " + Where() + " handed out process number " + std::to_string(process_) +
        ", which servers cannot use: clear its spacetd: keys");
    return false;
  }
  if (!Republish() || !ReadWholeList()) {
    Log("cannot publish this process at " + Where() + ": " + link_.Error());
    return false;
  }
  // Set before the worker starts; otherwise its first turn would take the region for lost and
  // publish everything a second time.
  up_ = true;
  Log("joined " + Where() + " as process " + Pid());
  worker_ = std::thread([this] { Work(); });
  return true;
}

// May be called again, as the destructor does: a second call returns early once the worker is
// joined. The worker must be gone before link_ is used here, since a link serves one thread at a
// time. If the region is down, nothing is sent; the alive key then expires and another process's
// beat clears what this one held.
void RedisRoomDirectory::Close() {
  {
    std::lock_guard lock(mutex_);
    if (stop_ && !worker_.joinable()) return;
    // Set under the mutex so that the worker cannot miss it between testing its wait condition and
    // falling asleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (process_ > 0 && up_ && link_.Connected()) {
    Flush();
    Reply reply;
    if (Run(link_, script::kLeave, {Pid()}, reply)) Log("process " + Pid() + " left the region");
  }
  link_.Close();
  up_ = false;
}

// [SECTION] Calls

bool RedisRoomDirectory::Run(RedisLink& link, const std::string& text, const std::vector<std::string>& args,
                             Reply& reply) {
  // Returns true when Redis answered, even with a script error, which is logged here. Callers
  // still have to look at the reply; false means that the link broke and has closed.
  std::vector<std::string> command = Evalsha(text, args);
  if (!link.Call(command, reply)) return false;
  // A Redis that restarted has forgotten the scripts: the text teaches it again.
  if (reply.IsError() && reply.text.rfind("NOSCRIPT", 0) == 0) {
    // Both commands have the same layout, so only the verb and the hash change and the arguments
    // stay in place. Running the text also puts it back into Redis's script cache for later calls.
    command[0] = "EVAL";
    command[1] = text;
    if (!link.Call(command, reply)) return false;
  }
  if (reply.IsError()) Log("script error: " + reply.text);
  return true;
}

std::vector<std::string> RedisRoomDirectory::Evalsha(const std::string& text, const std::vector<std::string>& args) const {
  auto sha = scriptShas_.find(&text);
  // The script is looked up by the address of its text. "-" matches no stored hash, which leads
  // Run to send the whole text. The "0" says that no key names follow: the scripts build them from
  // their arguments.
  std::vector<std::string> command = {"EVALSHA", sha == scriptShas_.end() ? std::string("-") : sha->second, "0"};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

bool RedisRoomDirectory::RunMany(RedisLink& link, const std::string& text,
                                 const std::vector<std::vector<std::string>>& argsList) {
  std::vector<std::vector<std::string>> commands;
  commands.reserve(argsList.size());
  for (const auto& args : argsList) commands.push_back(Evalsha(text, args));
  std::vector<Reply> replies;
  // When this fails it is unknown which of the commands Redis ran, so the caller has to treat the
  // region as lost and publish its state again.
  if (!link.Pipeline(commands, replies)) return false;
  for (size_t i = 0; i < replies.size(); ++i) {
    if (!replies[i].IsError()) continue;
    // A script error costs that one call and the batch goes on. Calls refused for an unknown
    // script are run once more, one by one and in their old order.
    if (replies[i].text.rfind("NOSCRIPT", 0) != 0) {
      Log("script error: " + replies[i].text);
      continue;
    }
    Reply reply;
    if (!Run(link, text, argsList[i], reply)) return false;
  }
  return true;
}

bool RedisRoomDirectory::Lent(Lease& lease) {
  {
    std::lock_guard lock(mutex_);
    // Noted before connecting, so a link that was being opened when the region was lost is dropped
    // by GiveBack and not pooled.
    lease.generation = generation_;
    if (!pool_.empty()) {
      lease.link = std::move(pool_.back());
      pool_.pop_back();
      return true;
    }
  }
  // Connecting can block for the whole time-out, so it happens after the mutex is released.
  lease.link = std::make_unique<RedisLink>();
  if (lease.link->Connect(options_.host, options_.port, options_.password, options_.timeoutSeconds)) return true;
  // One failed connection counts as an outage for the whole process, and calls then stop trying
  // until the worker has recovered.
  Lost(lease.link->Error());
  return false;
}

void RedisRoomDirectory::GiveBack(Lease lease) {
  std::lock_guard lock(mutex_);
  // Links from before an outage may be dead or hold a late reply.
  if (lease.generation == generation_ && lease.link->Connected()) pool_.push_back(std::move(lease.link));
}

// Runs a script on a borrowed link, from whichever thread calls. False covers three cases: the
// region is down, the link broke, which also marks the region as lost, or the script reported an
// error, after which the link goes back to the pool. Come here without mutex_ held, because Lent,
// GiveBack and Lost lock it.
bool RedisRoomDirectory::Ask(const std::string& text, const std::vector<std::string>& args, Reply& reply) {
  if (!up_) return false;
  Lease lease;
  if (!Lent(lease)) return false;
  if (!Run(*lease.link, text, args, reply)) {
    Lost(lease.link->Error());
    return false;
  }
  bool answered = !reply.IsError();
  GiveBack(std::move(lease));
  return answered;
}

void RedisRoomDirectory::Lost(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    // Links that are lent out at this moment carry the old number, so GiveBack will not pool them.
    ++generation_;
    pool_.clear();
    // Queued listings and the tally can go: Recover publishes the full state from listings_ and
    // local_, which already include them.
    pending_.clear();
    tallyChanged_ = false;
    // Counts as a change, so a Recover that is publishing right now does not declare the region
    // back on the strength of older data.
    ++offlineChanges_;
  }
  // Several threads may find the outage at once; the exchange lets just the first of them log it.
  if (up_.exchange(false)) {
    Log("lost " + Where() + " (" + why + "): rooms in play go on, new rooms wait until it is back");
  }
  wake_.notify_all();
}

bool RedisRoomDirectory::UpOrNoteChange() {
  // Recover makes its last check and sets up_ under this same mutex. A change is therefore either
  // counted in time for another round of publishing, or its caller sees the region up and sends
  // it. Callers must update local_ first, because that is what a new round reads.
  std::lock_guard lock(mutex_);
  if (!up_) ++offlineChanges_;
  return up_;
}

bool RedisRoomDirectory::Remember(int server, const std::string& address) {
  Address parsed;
  // An unreadable address returns false and leaves the one already known in place.
  if (!ParseServerAddress(address, parsed)) return false;
  std::lock_guard lock(mutex_);
  addresses_[server] = std::move(parsed);
  return true;
}

int RedisRoomDirectory::LocalIndex(int server) const {
  // In process 3, server 770 is index 2, while 1024 belongs to process 4 and gives -1. The 64-bit
  // sum keeps a far-off id from overflowing.
  int64_t index = static_cast<int64_t>(server) - process_ * 256;
  return index >= 0 && index < 256 ? static_cast<int>(index) : -1;
}

// [SECTION] Servers

double RedisRoomDirectory::StartClock(double now) {
  std::lock_guard lock(mutex_);
  if (!clockStarted_) {
    // Every process counts from the region's epoch, on its own steady clock from here on.
    clockStarted_ = true;
    // Chosen so that `now` minus the result is the region's age. If `now` is 50 and the epoch lies
    // 1000 seconds back, the start is -950. The first call fixes it, and later callers get the
    // same value whatever they pass.
    startClock_ = now - (UnixSeconds() - epoch_);
  }
  return startClock_;
}

int RedisRoomDirectory::AddServer(Address address) {
  // The id is built from the process number, so Open must have succeeded before a server is added.
  int server = ServerId(local_.AddServer(address));
  lobby_.AddReader(server);
  {
    std::lock_guard lock(mutex_);
    addresses_[server] = address;
  }
  Reply reply;
  // If the call fails because the region went down meanwhile, the second UpOrNoteChange records
  // the change, and recovery then publishes the server from local_.
  if (UpOrNoteChange() && !Ask(script::kAddServer, {Pid(), std::to_string(server), FormatAddress(address)}, reply)) {
    UpOrNoteChange();
  }
  return server;
}

RoomDirectory::Address RedisRoomDirectory::AddressOf(int server) const {
  std::lock_guard lock(mutex_);
  auto it = addresses_.find(server);
  return it == addresses_.end() ? Address{} : it->second;
}

int RedisRoomDirectory::LeastLoaded(int asking) {
  Reply reply;
  // Whatever goes wrong, the asking server itself is the answer, so a caller can place a room even
  // during an outage. The script's {-1} has one element and fails the size test.
  if (!Ask(script::kLeastLoaded, {Pid()}, reply) || reply.elements.size() != 2) return asking;
  int server = static_cast<int>(reply.elements[0].Integer(-1));
  // A server whose address is not out yet cannot take anyone.
  return server >= 0 && Remember(server, reply.elements[1].text) ? server : asking;
}

// [SECTION] Rooms

RoomDirectory::EAddRoom RedisRoomDirectory::AddRoom(const std::string& key, int server, const std::string& creatorHost,
                                                    int maxRooms, int maxRoomsPerAddress, int maxRoomsPerNetwork) {
  // Two processes could take one name while neither can ask: new rooms wait for Redis.
  if (!up_) return EAddRoom::Unreachable;
  // The per-network limit counts this process's rooms only; the per-address one the region's.
  EAddRoom here = local_.AddRoom(key, LocalIndex(server), creatorHost, maxRooms, INT_MAX, maxRoomsPerNetwork);
  // The name is now reserved in this process, before Redis is asked. The per-address limit was
  // passed as INT_MAX above because the script checks it, counting this process's rooms too.
  if (here != EAddRoom::Added) return here;
  Reply reply;
  bool asked = Ask(script::kAddRoom,
                   {Pid(), key, std::to_string(server), creatorHost, std::to_string(maxRoomsPerAddress)}, reply);
  long long answer = asked ? reply.Integer(-1) : -1;
  if (answer == 0) return EAddRoom::Added;
  // The local reservation is undone for every answer but "added". If the script ran and its reply
  // was lost, Redis still holds the room, and the Republish that follows the outage releases it as
  // one this process does not have.
  local_.RemoveRoom(key);
  if (answer == 1) return EAddRoom::NameTaken;
  if (answer == 2) return EAddRoom::PerAddress;
  // The region may have dropped this process's rooms already. Marking it lost makes the worker
  // publish them again before new ones are accepted.
  if (answer == 3) Lost("this process's beat had lapsed");
  return EAddRoom::Unreachable;
}

void RedisRoomDirectory::RemoveRoom(const std::string& key) {
  local_.RemoveRoom(key);
  {
    std::lock_guard lock(mutex_);
    // Without this the next Republish would still find an entry for the room. A listing left in
    // pending_ is refused by the script once the name has no holder.
    listings_.erase(key);
  }
  Reply reply;
  if (UpOrNoteChange() && !Ask(script::kRemoveRoom, {Pid(), key}, reply)) UpOrNoteChange();
}

int RedisRoomDirectory::ServerOf(const std::string& key) {
  // Rooms of this process are found without Redis, so they can still be reached during an outage.
  int here = local_.ServerOf(key);
  if (here >= 0) return ServerId(here);
  Reply reply;
  // The two failures differ: kUnreachable means that nobody could be asked, kNoServer that no live
  // process holds the room or that its server has no readable address.
  if (!Ask(script::kServerOf, {key}, reply) || reply.elements.empty()) return kUnreachable;
  int server = static_cast<int>(reply.elements[0].Integer(-1));
  if (server < 0 || reply.elements.size() < 2 || !Remember(server, reply.elements[1].text)) return kNoServer;
  return server;
}

// [SECTION] Connections, players and lobby requests

bool RedisRoomDirectory::AddConnection(const std::string& host, int maxTotal, int maxPerAddress, int maxPerNetwork,
                                       bool& perAddress, bool& perNetwork) {
  // This process's own counts hold in any case (the per-network one only here); while Redis is
  // out of reach they are all there is.
  if (!local_.AddConnection(host, maxTotal, maxPerAddress, maxPerNetwork, perAddress, perNetwork)) return false;
  // During an outage the connection is accepted on the local count alone, and recovery publishes
  // it to the region.
  if (!UpOrNoteChange()) return true;
  Reply reply;
  if (!Ask(script::kAddConnection, {Pid(), host, std::to_string(maxPerAddress)}, reply)) {
    UpOrNoteChange();
    return true;
  }
  long long answer = reply.Integer(-1);
  if (answer == 1) {
    // The region's limit is reached although the local one was not: with a limit of 4, two
    // connections here and two elsewhere refuse the next. The local count goes back down because
    // the caller gets no connection.
    local_.RemoveConnection(host);
    perAddress = true;
    return false;
  }
  // The connection is kept even so. It is in local_, and the Republish that Lost brings about
  // writes it to Redis.
  if (answer != 0) Lost("this process's beat had lapsed");
  return true;
}

void RedisRoomDirectory::RemoveConnection(const std::string& host) {
  local_.RemoveConnection(host);
  Reply reply;
  if (UpOrNoteChange() && !Ask(script::kRemoveConnection, {Pid(), host}, reply)) UpOrNoteChange();
}

bool RedisRoomDirectory::TakeLobbyRequest(const std::string& host, double perSecond, double burst) {
  Reply reply;
  char rate[32], most[32];
  std::snprintf(rate, sizeof(rate), "%.6g", perSecond);
  std::snprintf(most, sizeof(most), "%.6g", burst);
  // One budget for the address in the whole region, kept in Redis, so changing servers does not
  // refill it.
  if (Ask(script::kLobbyRequest, {host, rate, most}, reply)) return reply.Integer(0) == 1;
  // Out of reach: this process's own budget for the address.
  return local_.TakeLobbyRequest(host, perSecond, burst);
}

void RedisRoomDirectory::PublishTally(int server, int users, std::map<std::string, int> keptByHost) {
  local_.PublishTally(LocalIndex(server), users, std::move(keptByHost));
  std::lock_guard lock(mutex_);
  if (up_) {
    // Only marks the tally as changed. The worker's Flush sends the state of that moment, so
    // several tallies published between two turns cost one call.
    tallyChanged_ = true;
  } else {
    ++offlineChanges_;
  }
}

int RedisRoomDirectory::UsersElsewhere(int server) const {
  // The player limit is each process's own: it says what one machine can carry.
  return local_.UsersElsewhere(LocalIndex(server));
}

int RedisRoomDirectory::KeptElsewhere(int server, const std::string& host) {
  int kept = local_.KeptElsewhere(LocalIndex(server), host);
  Reply reply;
  // The script leaves out this process, whose part comes from local_, so a place is not counted
  // twice. Without an answer the local part stands alone.
  if (Ask(script::kKeptElsewhere, {Pid(), host}, reply)) kept += static_cast<int>(reply.Integer(0));
  return kept;
}

// [SECTION] Lobby

void RedisRoomDirectory::PublishListing(const std::string& version, wire::RoomListEntry entry) {
  Listing listing;
  listing.key = version + '\n' + entry.name;
  listing.removed = (entry.flags & wire::kRoomRemoved) != 0;
  // A removal needs no entry: the script announces the one that the region's list still holds.
  if (!listing.removed) listing.entry = EncodeEntry(entry);
  {
    std::lock_guard lock(mutex_);
    if (listing.removed) {
      listings_.erase(listing.key);
    } else {
      // listings_ holds the latest entry per room for Republish, while pending_ below holds the
      // changes in order for the next Flush.
      listings_[listing.key] = listing.entry;
    }
    if (!up_) {
      ++offlineChanges_;
      return;
    }
    pending_.push_back(std::move(listing));
  }
  wake_.notify_all();
}

// lobby_ is filled from Redis alone, by ReadWholeList and ApplyChange. This process's own listings
// therefore appear here after they have come back through the stream, in the same order as other
// processes see them.
std::map<std::string, ListChanges> RedisRoomDirectory::TakeChanges(int server) { return lobby_.TakeChanges(server); }

std::shared_ptr<const RoomListParts> RedisRoomDirectory::ListParts(const std::string& version, size_t partBytes) {
  return lobby_.Parts(version, partBytes);
}

// [SECTION] The worker

void RedisRoomDirectory::Work() {
  double nextBeat = 0.0;
  double nextTry = 0.0;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Redis calls can block, and the functions called below lock the mutex themselves, so it is
    // released for the length of the turn.
    lock.unlock();
    double now = SteadySeconds();
    if (!up_) {
      if (now >= nextTry) {
        Recover();
        nextTry = now + options_.heartbeatSeconds;
        // Republish has just renewed the alive key with its full lifetime, so the next beat can
        // wait for a whole interval.
        nextBeat = now + options_.heartbeatSeconds;
      }
    } else {
      if (now >= nextBeat) {
        Beat();
        nextBeat = now + options_.heartbeatSeconds;
      }
      // Each step may find the link broken and mark the region as lost, so up_ is tested again
      // before the next one. Flushing before reading lets this process's own listings come back in
      // the same turn.
      if (up_) Flush();
      if (up_) ReadChanges();
    }
    lock.lock();
    wake_.wait_for(lock, kWorkerTurn, [&] { return stop_ || !pending_.empty() || tallyChanged_; });
  }
}

void RedisRoomDirectory::Beat() {
  // How long the process counts as alive without a further beat: an interval of 2 seconds and 3
  // beats to lapse would give 6000 ms.
  int ttl = static_cast<int>(options_.heartbeatSeconds * options_.beatsToLapse * 1000.0);
  Reply reply;
  if (!Run(link_, script::kBeat, {Pid(), std::to_string(ttl)}, reply)) return Lost(link_.Error());
  // A script error, which Run has logged, skips this beat without giving up the region; if beats
  // go on failing, the key expires.
  if (reply.elements.empty()) return;
  if (reply.elements[0].Integer() == 0) {
    // Beats came too late (a stalled machine, or a Redis that was stopped): the region may
    // already have dropped this process's rooms.
    return Lost("this process's beat had lapsed");
  }
  if (reply.elements.size() < 4) return;
  if (long long dropped = reply.elements[1].Integer(); dropped > 0) {
    Log(std::to_string(dropped) + " process" + (dropped == 1 ? "" : "es") +
        " stopped beating: their rooms left the region");
  }
  // The list is flat, an id followed by its address. Servers that joined since the last beat
  // become known to AddressOf here.
  const auto& servers = reply.elements[3].elements;
  for (size_t i = 0; i + 1 < servers.size(); i += 2) {
    Remember(static_cast<int>(servers[i].Integer(-1)), servers[i + 1].text);
  }
  // Changes trimmed from the stream before this process read them: read the whole list again.
  if (lastChange_ != "0-0" && StreamId(lastChange_) < StreamId(reply.elements[2].text)) ReadWholeList();
}

void RedisRoomDirectory::Recover() {
  // The worker's link may still be good when another thread's link reported the outage; it is then
  // used as it is.
  if (!link_.Connected() && !link_.Connect(options_.host, options_.port, options_.password, options_.timeoutSeconds)) {
    // Logged once per outage, not on every try.
    if (!loggedUnreachable_) Log("still cannot reach " + Where() + ": " + link_.Error());
    loggedUnreachable_ = true;
    return;
  }
  // Publish until no change came in meanwhile, then take calls through Redis again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      // Read before Republish takes its snapshot. A change that comes after this line raises the
      // count and forces another round, even if the snapshot happened to include it.
      seen = offlineChanges_;
    }
    if (!Republish() || !ReadWholeList()) {
      // The next try starts on a fresh connection. The region stays down until then, as it also
      // does when changes kept coming through ten rounds.
      link_.Close();
      return;
    }
    std::lock_guard lock(mutex_);
    if (offlineChanges_ != seen) continue;
    // Links opened before this point are not pooled again, and calls from here on start with new
    // ones.
    ++generation_;
    pool_.clear();
    up_ = true;
    loggedUnreachable_ = false;
    Log("back at " + Where() + ": process " + Pid() + " published " + std::to_string(local_.Snapshot().rooms.size()) +
        " rooms again");
    return;
  }
}

bool RedisRoomDirectory::Republish() {
  // Sends the process's whole state in one script call, so other processes see either the old
  // state or the new one. The arguments must follow the order in which kRepublish takes them, with
  // a count in front of each group.
  LocalRoomDirectory::Holdings holdings = local_.Snapshot();
  std::map<std::string, std::string> listings;
  {
    std::lock_guard lock(mutex_);
    listings = listings_;
  }
  int ttl = static_cast<int>(options_.heartbeatSeconds * options_.beatsToLapse * 1000.0);
  char epoch[32];
  // The script uses this epoch only if Redis has lost its own, which keeps server times in step
  // across a Redis restart.
  std::snprintf(epoch, sizeof(epoch), "%.6f", epoch_);
  std::vector<std::string> args = {Pid(), std::to_string(ttl), epoch, std::to_string(holdings.users),
                                   std::to_string(holdings.servers.size())};
  for (size_t i = 0; i < holdings.servers.size(); ++i) {
    args.push_back(std::to_string(ServerId(static_cast<int>(i))));
    args.push_back(FormatAddress(holdings.servers[i]));
  }
  args.push_back(std::to_string(holdings.rooms.size()));
  for (const auto& [key, room] : holdings.rooms) {
    args.push_back(key);
    args.push_back(std::to_string(ServerId(room.first)) + " " + room.second);
    auto listed = listings.find(key);
    // An empty entry tells the script to take the room off the lobby list if it is still there.
    args.push_back(listed == listings.end() ? std::string() : listed->second);
  }
  // Connections first, then kept places: the script fills its two hashes in that order, and a swap
  // would go unnoticed because both are pairs of address and count.
  for (const auto* counts : {&holdings.connectionsByHost, &holdings.keptByHost}) {
    args.push_back(std::to_string(counts->size()));
    for (const auto& [host, count] : *counts) {
      args.push_back(host);
      args.push_back(std::to_string(count));
    }
  }
  Reply reply;
  if (!Run(link_, script::kRepublish, args, reply) || reply.IsError()) return false;
  // These rooms are not removed from local_, so players of this process can still find them by
  // name while the region sends others to the new holder.
  for (const Reply& lost : reply.elements) {
    Log("room \"" + lost.text.substr(lost.text.find('\n') + 1) +
        "\" is not listed: another process took its name while this one was out of the region");
  }
  return true;
}

bool RedisRoomDirectory::ReadWholeList() {
  Reply reply;
  // The script takes the list and the last change id in one step, so reading the stream from that
  // id neither misses a change nor repeats one. On failure the old list and position stay.
  if (!Run(link_, script::kWholeList, {}, reply) || reply.elements.size() != 2) return false;
  LobbyList::Listed listed;
  const auto& fields = reply.elements[1].elements;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    std::string version;
    wire::RoomListEntry entry;
    if (!DecodeEntry(fields[i].text, fields[i + 1].text, version, entry)) continue;
    // The name is read as the map key before the assignment moves the entry's contents out.
    listed[version][entry.name] = std::move(entry);
  }
  lobby_.Reset(std::move(listed));
  lastChange_ = reply.elements[0].text;
  return true;
}

void RedisRoomDirectory::ReadChanges() {
  for (int read = 0; read < kReadsPerTurn; ++read) {
    Reply reply;
    // Without BLOCK, XREAD answers at once when nothing is new, so the worker is not held up. It
    // returns the entries after lastChange_, not that one itself.
    if (!link_.Call({"XREAD", "COUNT", std::to_string(kChangesPerRead), "STREAMS", script::kChangesKey, lastChange_},
                    reply)) {
      return Lost(link_.Error());
    }
    // {{stream, {{id, {field, value, ...}}, ...}}}, or nil when nothing is new.
    if (reply.elements.empty() || reply.elements[0].elements.size() < 2) return;
    const auto& entries = reply.elements[0].elements[1].elements;
    for (const Reply& change : entries) {
      if (change.elements.size() < 2) continue;
      // Moved on before the change is decoded, so one that cannot be read is skipped and does not
      // come back on the next read.
      lastChange_ = change.elements[0].text;
      std::string key, bytes;
      bool removed = false;
      const auto& fields = change.elements[1].elements;
      for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].text == "k") key = fields[i + 1].text;
        if (fields[i].text == "e") bytes = fields[i + 1].text;
        if (fields[i].text == "x") removed = true;
      }
      ApplyChange(key, bytes, removed);
    }
    // A read that is not full has reached the end of the stream, which saves another round trip.
    if (static_cast<int>(entries.size()) < kChangesPerRead) return;
  }
}

void RedisRoomDirectory::ApplyChange(const std::string& key, const std::string& bytes, bool removed) {
  std::string version;
  wire::RoomListEntry entry;
  // Removals carry the room's last entry too, so one decoding serves both kinds of change.
  if (!DecodeEntry(key, bytes, version, entry)) {
    Log("skipped a lobby change that does not read as a room entry");
    return;
  }
  if (removed) entry.flags |= wire::kRoomRemoved;
  lobby_.Publish(version, std::move(entry));
}

void RedisRoomDirectory::Flush() {
  std::vector<Listing> listings;
  bool tally = false;
  {
    std::lock_guard lock(mutex_);
    // Taken over under the lock and sent without it, so threads that publish listings do not wait
    // for Redis.
    listings.swap(pending_);
    tally = tallyChanged_;
    // Cleared before the snapshot below: a tally that arrives in between sets it again and is sent
    // next turn, where clearing it afterwards could lose that tally.
    tallyChanged_ = false;
  }
  std::vector<std::vector<std::string>> publishes;
  for (const Listing& listing : listings) {
    publishes.push_back({Pid(), listing.key, listing.entry, listing.removed ? "1" : "0"});
  }
  // The listings taken out of pending_ are not put back on failure; recovery publishes the current
  // ones from listings_.
  if (!publishes.empty() && !RunMany(link_, script::kPublishListing, publishes)) return Lost(link_.Error());
  if (!tally) return;
  LocalRoomDirectory::Holdings holdings = local_.Snapshot();
  // The script replaces the process's kept places as a whole, so an address missing from these
  // pairs drops to none.
  std::vector<std::string> args = {Pid(), std::to_string(holdings.users)};
  for (const auto& [host, count] : holdings.keptByHost) {
    args.push_back(host);
    args.push_back(std::to_string(count));
  }
  Reply reply;
  if (!Run(link_, script::kPublishTally, args, reply)) Lost(link_.Error());
}

}  // namespace engine::netserver
