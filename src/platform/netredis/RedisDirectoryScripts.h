// The region directory's Lua scripts: each runs in Redis as one step, so two processes never see
// half of another's change, and a process that no longer beats is judged and cleared in one go.
//
// Keys (all under "spacetd:"):
//   epoch                the region's start, Unix seconds; every server's time counts from it
//   nextProcess          the last process number handed out
//   processes            set of process numbers that have joined
//   alive:P              set while process P beats (expires a few heartbeats after its last)
//   servers:P            server id -> "PORT HOST" for P's servers (id = P * 256 + thread)
//   rooms                room key -> "SERVER CREATORHOST"
//   roomsof:P            set of room keys P holds
//   load:P               server id -> rooms on it
//   roomhosts:P          creator address -> rooms it made that P holds
//   conns:P              address -> connections P holds from it
//   kept:P               address -> places P keeps for rejoin from it
//   users:P              players in P's rooms, inactive ones included
//   list                 room key -> the room's lobby entry (a one-room list message)
//   changes              stream of lobby changes: k (room key), e (entry), x (set: removed)
//   lobbyrate:ADDRESS    that address's lobby requests: tokens left and when
#pragma once

#include <string>

namespace engine::netserver::redisscript {

inline const std::string kPrelude = R"lua(
local P = 'spacetd:'
local function alive(p) return redis.call('EXISTS', P .. 'alive:' .. p) == 1 end
local function ownerOf(holder) return math.floor(tonumber(string.match(holder, '^(%d+)')) / 256) end
local function live()
  local out = {}
  for _, p in ipairs(redis.call('SMEMBERS', P .. 'processes')) do
    if alive(p) then out[#out + 1] = p end
  end
  return out
end
local function sumOver(hash, field, except)
  local total = 0
  for _, p in ipairs(live()) do
    if p ~= except then total = total + (tonumber(redis.call('HGET', P .. hash .. p, field)) or 0) end
  end
  return total
end
local function bump(key, field, by)
  if redis.call('HINCRBY', key, field, by) <= 0 then redis.call('HDEL', key, field) end
end
local function announce(key, entry, removed)
  if removed then
    redis.call('XADD', P .. 'changes', 'MAXLEN', '~', '100000', '*', 'k', key, 'e', entry, 'x', '1')
  else
    redis.call('XADD', P .. 'changes', 'MAXLEN', '~', '100000', '*', 'k', key, 'e', entry)
  end
end
local function unlist(key)
  local entry = redis.call('HGET', P .. 'list', key)
  if not entry then return end
  redis.call('HDEL', P .. 'list', key)
  announce(key, entry, true)
end
local function release(pid, key)
  redis.call('SREM', P .. 'roomsof:' .. pid, key)
  local holder = redis.call('HGET', P .. 'rooms', key)
  if not holder or ownerOf(holder) ~= tonumber(pid) then return end
  local sid, host = string.match(holder, '^(%d+) (.*)$')
  redis.call('HDEL', P .. 'rooms', key)
  bump(P .. 'load:' .. pid, sid, -1)
  bump(P .. 'roomhosts:' .. pid, host, -1)
  unlist(key)
end
local function drop(pid)
  for _, key in ipairs(redis.call('SMEMBERS', P .. 'roomsof:' .. pid)) do release(pid, key) end
  for _, hash in ipairs({'roomsof:', 'load:', 'roomhosts:', 'conns:', 'kept:', 'users:', 'servers:', 'alive:'}) do
    redis.call('DEL', P .. hash .. pid)
  end
  redis.call('SREM', P .. 'processes', pid)
end
)lua";

/// The change stream, which processes read with XREAD.
inline const std::string kChangesKey = "spacetd:changes";

/// ARGV: epoch (Unix seconds). The new process's number and the region's epoch: that of the
/// processes already there, or this one's when none is (so server time stays as small as the
/// region's time up, not Redis's).
inline const std::string kJoin = kPrelude + R"lua(
if #live() == 0 then
  redis.call('SET', P .. 'epoch', ARGV[1])
else
  redis.call('SET', P .. 'epoch', ARGV[1], 'NX')
end
return {redis.call('INCR', P .. 'nextProcess'), redis.call('GET', P .. 'epoch')}
)lua";

/// ARGV: process, time-to-live ms. {0} when this process's beat had already lapsed (it must
/// publish itself again); else {1, processes dropped, first change id, {server id, address, ...}}.
inline const std::string kBeat = kPrelude + R"lua(
if not redis.call('SET', P .. 'alive:' .. ARGV[1], '1', 'PX', ARGV[2], 'XX') then return {0} end
local dropped = 0
for _, p in ipairs(redis.call('SMEMBERS', P .. 'processes')) do
  if not alive(p) then
    drop(p)
    dropped = dropped + 1
  end
end
local servers = {}
for _, p in ipairs(redis.call('SMEMBERS', P .. 'processes')) do
  for _, field in ipairs(redis.call('HGETALL', P .. 'servers:' .. p)) do servers[#servers + 1] = field end
end
local first = redis.call('XRANGE', P .. 'changes', '-', '+', 'COUNT', 1)
return {1, dropped, first[1] and first[1][1] or '0-0', servers}
)lua";

/// Everything this process holds, written again after Redis was out of reach or the process's
/// beat lapsed. ARGV: process, time-to-live ms, epoch, players, then counted groups: servers (id,
/// address), rooms (key, holder, entry or ''), connections (address, count), kept places
/// (address, count). Returns the keys of rooms whose names another live process took meanwhile.
inline const std::string kRepublish = kPrelude + R"lua(
local pid = ARGV[1]
local at = 5
local function take()
  local value = ARGV[at]
  at = at + 1
  return value
end
redis.call('SET', P .. 'epoch', ARGV[3], 'NX')
if (tonumber(redis.call('GET', P .. 'nextProcess')) or 0) < tonumber(pid) then
  redis.call('SET', P .. 'nextProcess', pid)
end
redis.call('SET', P .. 'alive:' .. pid, '1', 'PX', ARGV[2])
redis.call('SADD', P .. 'processes', pid)
redis.call('SET', P .. 'users:' .. pid, ARGV[4])
redis.call('DEL', P .. 'servers:' .. pid)
for _ = 1, tonumber(take()) do
  local sid = take()
  redis.call('HSET', P .. 'servers:' .. pid, sid, take())
end
local rooms, held = {}, {}
for _ = 1, tonumber(take()) do
  local room = {take(), take(), take()}
  rooms[#rooms + 1] = room
  held[room[1]] = true
end
for _, key in ipairs(redis.call('SMEMBERS', P .. 'roomsof:' .. pid)) do
  if not held[key] then release(pid, key) end
end
redis.call('DEL', P .. 'roomsof:' .. pid, P .. 'load:' .. pid, P .. 'roomhosts:' .. pid)
local lost = {}
for _, room in ipairs(rooms) do
  local key, holder, entry = room[1], room[2], room[3]
  local current = redis.call('HGET', P .. 'rooms', key)
  local owner = current and ownerOf(current)
  if owner and owner ~= tonumber(pid) and alive(owner) then
    lost[#lost + 1] = key
  else
    if owner and owner ~= tonumber(pid) then release(owner, key) end
    redis.call('HSET', P .. 'rooms', key, holder)
    redis.call('SADD', P .. 'roomsof:' .. pid, key)
    local sid, host = string.match(holder, '^(%d+) (.*)$')
    bump(P .. 'load:' .. pid, sid, 1)
    bump(P .. 'roomhosts:' .. pid, host, 1)
    if entry == '' then
      unlist(key)
    elseif redis.call('HGET', P .. 'list', key) ~= entry then
      redis.call('HSET', P .. 'list', key, entry)
      announce(key, entry, false)
    end
  end
end
redis.call('DEL', P .. 'conns:' .. pid, P .. 'kept:' .. pid)
for _, hash in ipairs({'conns:', 'kept:'}) do
  for _ = 1, tonumber(take()) do
    local host = take()
    redis.call('HSET', P .. hash .. pid, host, take())
  end
end
return lost
)lua";

/// ARGV: process, server id, address.
inline const std::string kAddServer = kPrelude + R"lua(
redis.call('HSET', P .. 'servers:' .. ARGV[1], ARGV[2], ARGV[3])
return 0
)lua";

/// ARGV: process. Takes the process out of the region (a clean exit).
inline const std::string kLeave = kPrelude + R"lua(
drop(ARGV[1])
return 0
)lua";

/// ARGV: process, room key, server id, creator address, rooms allowed per address.
/// 0 added, 1 name taken, 2 the address's rooms are at the limit, 3 this process's beat lapsed.
inline const std::string kAddRoom = kPrelude + R"lua(
local pid, key, sid, host = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
if not alive(pid) then return 3 end
local holder = redis.call('HGET', P .. 'rooms', key)
if holder then
  local owner = ownerOf(holder)
  if alive(owner) then return 1 end
  -- Held by a process that no longer beats: the name is free.
  release(owner, key)
end
if sumOver('roomhosts:', host) >= tonumber(ARGV[5]) then return 2 end
redis.call('HSET', P .. 'rooms', key, sid .. ' ' .. host)
redis.call('SADD', P .. 'roomsof:' .. pid, key)
bump(P .. 'load:' .. pid, sid, 1)
bump(P .. 'roomhosts:' .. pid, host, 1)
return 0
)lua";

/// ARGV: process, room key.
inline const std::string kRemoveRoom = kPrelude + R"lua(
release(ARGV[1], ARGV[2])
return 0
)lua";

/// ARGV: room key. {server id, address}, or {-1} when no live process holds it.
inline const std::string kServerOf = kPrelude + R"lua(
local holder = redis.call('HGET', P .. 'rooms', ARGV[1])
if not holder then return {-1} end
local sid = string.match(holder, '^(%d+)')
local owner = ownerOf(holder)
if not alive(owner) then return {-1} end
return {tonumber(sid), redis.call('HGET', P .. 'servers:' .. owner, sid) or ''}
)lua";

/// ARGV: the asking process. {server id, address} of the live server with the fewest rooms;
/// on a tie a thread that is not a front, then one of the asking process, then the higher id.
inline const std::string kLeastLoaded = kPrelude + R"lua(
local best, bestAddress, bestRank
local function better(a, b)
  for i = 1, #a do
    if a[i] ~= b[i] then return a[i] < b[i] end
  end
  return false
end
for _, p in ipairs(live()) do
  local servers = redis.call('HGETALL', P .. 'servers:' .. p)
  for i = 1, #servers, 2 do
    local sid = tonumber(servers[i])
    local rooms = tonumber(redis.call('HGET', P .. 'load:' .. p, servers[i])) or 0
    local rank = {rooms, (sid % 256 == 0) and 1 or 0, (p == ARGV[1]) and 0 or 1, -sid}
    if not bestRank or better(rank, bestRank) then
      best, bestAddress, bestRank = sid, servers[i + 1], rank
    end
  end
end
if not best then return {-1} end
return {best, bestAddress}
)lua";

/// ARGV: process, address, connections allowed per address. 0 added, 1 at the limit, 3 lapsed.
inline const std::string kAddConnection = kPrelude + R"lua(
if not alive(ARGV[1]) then return 3 end
if sumOver('conns:', ARGV[2]) >= tonumber(ARGV[3]) then return 1 end
redis.call('HINCRBY', P .. 'conns:' .. ARGV[1], ARGV[2], 1)
return 0
)lua";

/// ARGV: process, address.
inline const std::string kRemoveConnection = kPrelude + R"lua(
bump(P .. 'conns:' .. ARGV[1], ARGV[2], -1)
return 0
)lua";

/// ARGV: process, address. Places kept for the address by the region's other processes.
inline const std::string kKeptElsewhere = kPrelude + R"lua(
return sumOver('kept:', ARGV[2], ARGV[1])
)lua";

/// ARGV: process, players, then address and count pairs: the places the process keeps now.
inline const std::string kPublishTally = kPrelude + R"lua(
if not alive(ARGV[1]) then return 0 end
redis.call('SET', P .. 'users:' .. ARGV[1], ARGV[2])
redis.call('DEL', P .. 'kept:' .. ARGV[1])
for i = 3, #ARGV, 2 do redis.call('HSET', P .. 'kept:' .. ARGV[1], ARGV[i], ARGV[i + 1]) end
return 1
)lua";

/// ARGV: address, requests per second, burst. 1 when the address may make a lobby request now.
inline const std::string kLobbyRequest = kPrelude + R"lua(
local clock = redis.call('TIME')
local now = tonumber(clock[1]) + tonumber(clock[2]) / 1000000
local rate, burst = tonumber(ARGV[2]), tonumber(ARGV[3])
local key = P .. 'lobbyrate:' .. ARGV[1]
local state = redis.call('HMGET', key, 'tokens', 'at')
local tokens = tonumber(state[1]) or burst
local at = tonumber(state[2]) or now
tokens = math.min(burst, tokens + math.max(0, now - at) * rate)
local granted = 0
if tokens >= 1 then
  tokens = tokens - 1
  granted = 1
end
redis.call('HSET', key, 'tokens', tostring(tokens), 'at', tostring(now))
redis.call('PEXPIRE', key, math.ceil(burst / rate * 1000) + 1000)
return granted
)lua";

/// ARGV: process, room key, entry, '1' to take it off the list. Only the holder's word counts.
inline const std::string kPublishListing = kPrelude + R"lua(
local holder = redis.call('HGET', P .. 'rooms', ARGV[2])
if not holder or ownerOf(holder) ~= tonumber(ARGV[1]) then return 0 end
if ARGV[4] == '1' then
  unlist(ARGV[2])
else
  redis.call('HSET', P .. 'list', ARGV[2], ARGV[3])
  announce(ARGV[2], ARGV[3], false)
end
return 1
)lua";

/// The whole list and the id of the last change it holds: {last id, {key, entry, ...}}.
inline const std::string kWholeList = kPrelude + R"lua(
local last = redis.call('XREVRANGE', P .. 'changes', '+', '-', 'COUNT', 1)
return {last[1] and last[1][1] or '0-0', redis.call('HGETALL', P .. 'list')}
)lua";

}  // namespace engine::netserver::redisscript
