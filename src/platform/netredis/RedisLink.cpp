// One connection to Redis for one thread at a time.
#include "platform/netredis/RedisLink.h"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace engine::netserver {
namespace {

// Whole seconds and the fraction go to separate fields: 2.5 gives tv_sec 2 and tv_usec 500000.
timeval ToTimeval(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
  return tv;
}

// Copies hiredis's reply tree, nested arrays included, so that Read can free the original at once.
// A null pointer, a nil and the types not listed here come out as Nil, with empty text and no
// elements.
RedisLink::Reply Convert(const redisReply* raw) {
  RedisLink::Reply reply;
  if (!raw) return reply;
  switch (raw->type) {
    case REDIS_REPLY_INTEGER:
      reply.type = RedisLink::Reply::EType::Integer;
      reply.integer = raw->integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      reply.type = raw->type == REDIS_REPLY_STRING   ? RedisLink::Reply::EType::String
                   : raw->type == REDIS_REPLY_STATUS ? RedisLink::Reply::EType::Status
                                                     : RedisLink::Reply::EType::Error;
      reply.text.assign(raw->str, raw->len);
      break;
    case REDIS_REPLY_ARRAY:
      reply.type = RedisLink::Reply::EType::Array;
      reply.elements.reserve(raw->elements);
      for (size_t i = 0; i < raw->elements; ++i) reply.elements.push_back(Convert(raw->element[i]));
      break;
    default:
      break;
  }
  return reply;
}

}  // namespace

// Reads a string reply as one whole decimal number: "42" gives 42, while "42x" and a number too
// large for long long give the fallback.
long long RedisLink::Reply::Integer(long long fallback) const {
  if (type == EType::Integer) return integer;
  if (type != EType::String || text.empty()) return fallback;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise spoil a good number.
  errno = 0;
  long long value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' ? value : fallback;
}

RedisLink::~RedisLink() { Close(); }

bool RedisLink::Connect(const std::string& host, uint16_t port, const std::string& password, double timeoutSeconds) {
  Close();
  error_.clear();
  context_ = redisConnectWithTimeout(host.c_str(), port, ToTimeval(timeoutSeconds));
  if (!context_ || context_->err) {
    // The message lives inside the context, so it is copied before Close frees it.
    error_ = context_ ? context_->errstr : "out of memory";
    Close();
    return false;
  }
  // The time-out given at connecting covers just that step; this one covers the reads and writes
  // that follow.
  redisSetTimeout(context_, ToTimeval(timeoutSeconds));
  redisEnableKeepAlive(context_);
  if (password.empty()) return true;
  Reply reply;
  if (!Call({"AUTH", password}, reply)) return false;
  if (reply.IsError()) {
    // Redis's own words, with the password blanked should any version ever echo it.
    std::string text = reply.text;
    for (size_t at; !password.empty() && (at = text.find(password)) != std::string::npos;) text.replace(at, password.size(), "***");
    error_ = "the password was refused: " + text;
    Close();
    return false;
  }
  return true;
}

// Queues the command in hiredis's output buffer; it goes out when Read asks for a reply. Lengths
// travel beside the pointers, so arguments with spaces or zero bytes, such as encoded lobby
// entries, arrive whole.
bool RedisLink::Append(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  argv.reserve(args.size());
  lengths.reserve(args.size());
  for (const std::string& arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  if (redisAppendCommandArgv(context_, static_cast<int>(args.size()), argv.data(), lengths.data()) == REDIS_OK) {
    return true;
  }
  Fail();
  return false;
}

bool RedisLink::Read(Reply& reply) {
  void* raw = nullptr;
  if (redisGetReply(context_, &raw) != REDIS_OK || !raw) {
    Fail();
    return false;
  }
  reply = Convert(static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return true;
}

bool RedisLink::Call(const std::vector<std::string>& args, Reply& reply) {
  if (!context_) {
    error_ = "not connected";
    return false;
  }
  return Append(args) && Read(reply);
}

// Queues the commands first and reads afterwards, so replies[i] answers commands[i]. If the link
// breaks midway the later replies stay Nil, though Redis may have run their commands.
bool RedisLink::Pipeline(const std::vector<std::vector<std::string>>& commands, std::vector<Reply>& replies) {
  replies.clear();
  if (!context_) {
    error_ = "not connected";
    return false;
  }
  for (const auto& command : commands) {
    if (!Append(command)) return false;
  }
  replies.resize(commands.size());
  for (Reply& reply : replies) {
    if (!Read(reply)) return false;
  }
  return true;
}

void RedisLink::Fail() {
  // A reply that comes after its time-out would be read as the next call's: the link is spent.
  error_ = context_ && context_->err ? context_->errstr : "no reply";
  // The second text is the system's wording for EAGAIN, which is how an expired read time-out
  // shows up here.
  if (error_.empty() || error_ == "Resource temporarily unavailable") error_ = "no reply in time";
  Close();
}

void RedisLink::Close() {
  if (context_) redisFree(context_);
  context_ = nullptr;
}

}  // namespace engine::netserver
