// GuardedServer: the board server's HTTP front. cpp-httplib parses the requests and writes the
// replies, but the connections are kept here: one thread watches every connection that waits
// for a request and gives it to a worker only once the whole request header is in, so a client
// that sends slowly (or not at all) never holds a worker. Every waiting connection has a
// deadline, and waiting connections are bounded per address and in all (the oldest one goes
// when a bound is reached). A reply goes out in one write on a TCP_NODELAY socket, so a
// kept-open connection never waits for the client's delayed acknowledgement.
#pragma once
#include <httplib.h>

#include <cstddef>
#include <memory>

namespace boards {

struct GateLimits {
  /// A kept-open connection may wait this long for its next request.
  double idleSeconds = 2.0;
  /// A request's header must be complete this long after its first byte arrived.
  double headerSeconds = 2.0;
  /// Reading a request's body, and writing its reply, may each take this long.
  double transferSeconds = 5.0;
  /// A longer request header closes the connection.
  size_t maxHeaderBytes = 8192;
  /// Connections waiting for a request, from every address and from one address.
  size_t maxWaiting = 512;
  size_t maxWaitingPerAddress = 64;
  /// Threads that run requests.
  size_t workers = 16;
  /// Requests one connection may make before it is closed.
  size_t requestsPerConnection = 1000;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(GateLimits limits = {});
  ~GuardedServer() override;
  GuardedServer(const GuardedServer&) = delete;
  GuardedServer& operator=(const GuardedServer&) = delete;

  /// Binds `host`:`port` (0: any free port) with a listening queue long enough for bursts of
  /// new connections; the port, or -1.
  int Bind(const std::string& host, int port);

  struct Connection;
  class Gate;

 private:
  // Called by the listening loop for each accepted socket: the socket goes to the gate.
  bool process_and_close_socket(socket_t sock) override;
  // Runs one request of a connection whose header is in, on a worker thread.
  void Serve(std::shared_ptr<Connection> connection);

  GateLimits limits_;
  std::unique_ptr<Gate> gate_;
};

}  // namespace boards
