// The board server's connections: the gate thread that waits for whole request headers, and
// the workers that run one request each.
#include "GuardedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace boards {

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string AddressOf(int fd, bool peer, int* port = nullptr) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0) return "";
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    if (port) *port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    if (port) *port = ntohs(v6->sin6_port);
  }
  return text;
}

void CloseSocket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Waits until `fd` is ready for `events` or `deadline` passes; false on time-out or error.
bool WaitFor(int fd, short events, double deadline) {
  for (;;) {
    double left = deadline - Seconds();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    int rc = ::poll(&entry, 1, static_cast<int>(left * 1000.0) + 1);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
  }
}

// The end of a request header: a blank line.
bool HeaderComplete(const std::string& bytes) {
  return bytes.find("\r\n\r\n") != std::string::npos || bytes.find("\n\n") != std::string::npos;
}

}  // namespace

struct GuardedServer::Connection {
  int fd = -1;
  std::string address;
  // Bytes read and not yet taken by a request (the next request's start, when pipelined).
  std::string in;
  size_t served = 0;
  // While waiting: when the connection came in (eviction picks the oldest), whether its next
  // request has started, and when it must be complete.
  uint64_t serial = 0;
  bool started = false;
  double deadline = 0;
};

// One request's view of its connection: reads come from the bytes the gate read first, then
// from the socket until the request's deadline; the reply is gathered and sent in one write.
class RequestStream : public httplib::Stream {
 public:
  RequestStream(GuardedServer::Connection& connection, double transferSeconds)
      : connection_(connection), transferSeconds_(transferSeconds), readDeadline_(Seconds() + transferSeconds) {}

  bool is_readable() const override {
    return offset_ < connection_.in.size() || WaitFor(connection_.fd, POLLIN, readDeadline_);
  }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < connection_.in.size()) {
      size_t n = std::min(size, connection_.in.size() - offset_);
      std::memcpy(ptr, connection_.in.data() + offset_, n);
      offset_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      ssize_t got = ::recv(connection_.fd, ptr, size, 0);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (!WaitFor(connection_.fd, POLLIN, readDeadline_)) return -1;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    out_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = AddressOf(connection_.fd, true, &port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = AddressOf(connection_.fd, false, &port);
  }
  socket_t socket() const override { return connection_.fd; }

  /// Sends the reply; false when the client did not take it in time.
  bool Flush() {
    const double deadline = Seconds() + transferSeconds_;
    size_t sent = 0;
    while (sent < out_.size()) {
      ssize_t n = ::send(connection_.fd, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(connection_.fd, POLLOUT, deadline)) continue;
      return false;
    }
    return true;
  }

  /// Drops what this request read, keeping the bytes that follow it.
  void Consume() { connection_.in.erase(0, offset_); }

 private:
  GuardedServer::Connection& connection_;
  double transferSeconds_;
  double readDeadline_;
  size_t offset_ = 0;
  std::string out_;
};

class GuardedServer::Gate {
 public:
  Gate(const GateLimits& limits, std::function<void(std::shared_ptr<Connection>)> dispatch)
      : limits_(limits), dispatch_(std::move(dispatch)), workers_(std::max<size_t>(limits.workers, 1)) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
    thread_ = std::thread([this] { Run(); });
  }

  ~Gate() {
    Stop();
    ::close(wake_);
    ::close(epoll_);
  }

  /// Stops waiting and lets the requests running now finish within their deadlines. The gate
  /// stays usable while they do: a request that ends hands its connection back through Add,
  /// which then closes it.
  void Stop() {
    if (stopped_) return;
    stopped_ = true;
    stopping_ = true;
    Wake();
    thread_.join();
    workers_.shutdown();
    for (auto& [fd, connection] : waiting_) CloseSocket(fd);
    waiting_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Connection>& connection : incoming_) CloseSocket(connection->fd);
    incoming_.clear();
  }

  bool stopping() const { return stopping_; }

  /// A connection to wait on: a new one, or one whose request is answered.
  void Add(std::shared_ptr<Connection> connection) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!stopping_) {
        incoming_.push_back(std::move(connection));
        connection = nullptr;
      }
    }
    if (connection) CloseSocket(connection->fd);
    Wake();
  }

 private:
  void Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void Run() {
    std::vector<epoll_event> events(64);
    while (!stopping_) {
      int timeout = 250;
      const double now = Seconds();
      for (const auto& [fd, connection] : waiting_)
        timeout = std::min(timeout, std::max(0, static_cast<int>((connection->deadline - now) * 1000.0) + 1));
      int count = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
      for (int i = 0; i < count; ++i) {
        int fd = events[static_cast<size_t>(i)].data.fd;
        if (fd == wake_) {
          uint64_t value = 0;
          [[maybe_unused]] ssize_t n = ::read(wake_, &value, sizeof value);
          continue;
        }
        auto it = waiting_.find(fd);
        if (it != waiting_.end()) ReadFrom(it->second);
      }
      TakeIncoming();
      Expire();
    }
  }

  void TakeIncoming() {
    std::vector<std::shared_ptr<Connection>> arrived;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      arrived.swap(incoming_);
    }
    for (std::shared_ptr<Connection>& connection : arrived) {
      const double now = Seconds();
      connection->serial = ++serial_;
      connection->started = !connection->in.empty();
      connection->deadline = now + (connection->started ? limits_.headerSeconds : limits_.idleSeconds);
      // A pipelined request that is already whole goes straight back to a worker.
      if (HeaderComplete(connection->in)) {
        Dispatch(std::move(connection));
        continue;
      }
      MakeRoomFor(connection->address);
      epoll_event event{};
      event.events = EPOLLIN | EPOLLRDHUP;
      event.data.fd = connection->fd;
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, connection->fd, &event) != 0) {
        CloseSocket(connection->fd);
        continue;
      }
      ++perAddress_[connection->address];
      waiting_.emplace(connection->fd, std::move(connection));
    }
  }

  // Past a bound, the oldest waiting connection of the address (or of all) is closed.
  void MakeRoomFor(const std::string& address) {
    auto oldest = [&](bool sameAddress) {
      auto found = waiting_.end();
      for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (sameAddress && it->second->address != address) continue;
        if (found == waiting_.end() || it->second->serial < found->second->serial) found = it;
      }
      return found;
    };
    auto it = perAddress_.find(address);
    if (it != perAddress_.end() && it->second >= limits_.maxWaitingPerAddress) Drop(oldest(true));
    if (waiting_.size() >= limits_.maxWaiting) Drop(oldest(false));
  }

  void ReadFrom(std::shared_ptr<Connection> connection) {
    char buffer[4096];
    for (;;) {
      ssize_t got = ::recv(connection->fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        if (!connection->started) {
          connection->started = true;
          connection->deadline = Seconds() + limits_.headerSeconds;
        }
        connection->in.append(buffer, static_cast<size_t>(got));
        if (HeaderComplete(connection->in)) break;
        if (connection->in.size() > limits_.maxHeaderBytes) return Drop(waiting_.find(connection->fd));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // Closed by the client, or broken.
      return Drop(waiting_.find(connection->fd));
    }
    Forget(connection->fd);
    Dispatch(std::move(connection));
  }

  void Expire() {
    const double now = Seconds();
    std::vector<int> late;
    for (const auto& [fd, connection] : waiting_)
      if (connection->deadline <= now) late.push_back(fd);
    for (int fd : late) Drop(waiting_.find(fd));
  }

  // Stops waiting on a connection without closing it.
  std::shared_ptr<Connection> Forget(int fd) {
    auto it = waiting_.find(fd);
    if (it == waiting_.end()) return nullptr;
    std::shared_ptr<Connection> connection = std::move(it->second);
    waiting_.erase(it);
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    auto count = perAddress_.find(connection->address);
    if (count != perAddress_.end() && --count->second == 0) perAddress_.erase(count);
    return connection;
  }

  void Drop(std::map<int, std::shared_ptr<Connection>>::iterator it) {
    if (it == waiting_.end()) return;
    int fd = it->first;
    Forget(fd);
    CloseSocket(fd);
  }

  void Dispatch(std::shared_ptr<Connection> connection) {
    workers_.enqueue([this, connection] { dispatch_(connection); });
  }

  GateLimits limits_;
  std::function<void(std::shared_ptr<Connection>)> dispatch_;
  httplib::ThreadPool workers_;
  int epoll_ = -1;
  int wake_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool stopped_ = false;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Connection>> incoming_;
  // Owned by the gate thread.
  std::map<int, std::shared_ptr<Connection>> waiting_;
  std::map<std::string, size_t> perAddress_;
  uint64_t serial_ = 0;
};

GuardedServer::GuardedServer(GateLimits limits) : limits_(limits) {
  // The listening loop only hands sockets over, so one thread does for it.
  new_task_queue = [] { return new httplib::ThreadPool(1); };
  set_keep_alive_max_count(limits_.requestsPerConnection);
  set_keep_alive_timeout(static_cast<time_t>(limits_.idleSeconds));
  gate_ = std::make_unique<Gate>(limits_, [this](std::shared_ptr<Connection> connection) { Serve(std::move(connection)); });
}

GuardedServer::~GuardedServer() {
  // Stopped before it goes: a request still running uses the gate as it ends.
  gate_->Stop();
  gate_.reset();
}

int GuardedServer::Bind(const std::string& host, int port) {
  int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return -1;
  // cpp-httplib listens with a queue of 5: a burst of connections beyond it would wait for a
  // second before the client tries again.
  ::listen(svr_sock_, SOMAXCONN);
  return bound;
}

bool GuardedServer::process_and_close_socket(socket_t sock) {
  int one = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
  auto connection = std::make_shared<Connection>();
  connection->fd = sock;
  connection->address = AddressOf(sock, true);
  gate_->Add(std::move(connection));
  return true;
}

void GuardedServer::Serve(std::shared_ptr<Connection> connection) {
  RequestStream stream(*connection, limits_.transferSeconds);
  const bool lastRequest = connection->served + 1 >= limits_.requestsPerConnection || gate_->stopping();
  bool closed = false;
  bool ok = process_request(stream, lastRequest, closed, nullptr);
  ok = stream.Flush() && ok;
  stream.Consume();
  ++connection->served;
  if (!ok || closed || lastRequest) {
    CloseSocket(connection->fd);
    return;
  }
  gate_->Add(std::move(connection));
}

}  // namespace boards
