// One connection to Redis for one thread at a time: every call blocks for its reply up to a
// time-out, and a link that fails or falls silent closes, so a stopped Redis never holds a caller
// longer than that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct redisContext;

namespace engine::netserver {

class RedisLink {
 public:
  struct Reply {
    enum class EType { Nil, Integer, String, Array, Status, Error };
    EType type = EType::Nil;
    long long integer = 0;
    /// A string, status or error.
    std::string text;
    std::vector<Reply> elements;

    bool IsError() const { return type == EType::Error; }
    /// An integer reply, or a string that holds one; `fallback` otherwise.
    long long Integer(long long fallback = 0) const;
  };

  RedisLink() = default;
  ~RedisLink();
  RedisLink(const RedisLink&) = delete;
  RedisLink& operator=(const RedisLink&) = delete;

  /// Connects and, with a password, authenticates. False with Error() saying why (never the password).
  bool Connect(const std::string& host, uint16_t port, const std::string& password, double timeoutSeconds);
  bool Connected() const { return context_ != nullptr; }
  /// Sends one command and waits for its reply. An error reply is a reply; false (the link then
  /// closed) only when the link broke or the reply did not come in time.
  bool Call(const std::vector<std::string>& args, Reply& reply);
  /// The same for several commands in one round trip.
  bool Pipeline(const std::vector<std::vector<std::string>>& commands, std::vector<Reply>& replies);
  const std::string& Error() const { return error_; }
  void Close();

 private:
  bool Append(const std::vector<std::string>& args);
  bool Read(Reply& reply);
  void Fail();

  redisContext* context_ = nullptr;
  std::string error_;
};

}  // namespace engine::netserver
