// A small blocking HTTP/1.1 server on 127.0.0.1 for the HTTP client's tests, one thread per connection.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

/// Routes:
///   /hello            200 "hello world"
///   /missing          404 "not here"
///   /silent           reads the request and never answers
///   /gather/<id>      answers "<id>" once `gatherCount` gather requests are open at the same time
///                     (503 if they do not all arrive within 5 s: the client did not run them together)
///   /size/<n>         200 with n bytes, length given by closing the connection
///   /declared/<n>     200 announcing Content-Length n (and sending it)
///   /redirect?<url>   302 to <url>
class LocalHttpServer {
 public:
  explicit LocalHttpServer(int gatherCount = 0) : gatherCount_(gatherCount) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~LocalHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    gathered_.notify_all();
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    ::close(listener_);
  }

  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  /// Requests read so far (answered or not).
  int RequestsSeen() const { return requestsSeen_; }

  /// A local port with nothing listening on it.
  static int ClosedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
  }

 private:
  void AcceptLoop() {
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      connections_.emplace_back([this, client] { Serve(client); });
    }
  }

  // Reads up to the end of the request head; empty when the peer went away or we are stopping.
  std::string ReadRequest(int client) {
    std::string request;
    char buffer[4096];
    while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
      pollfd waiting{client, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return "";
      request.append(buffer, static_cast<size_t>(got));
    }
    return request;
  }

  static void SendAll(int client, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the client gave up (a reply it refused to take)
      sent += static_cast<size_t>(n);
    }
  }

  static std::string Reply(int status, const std::string& reason, const std::string& body, bool declareLength = true,
                           const std::string& extraHeaders = "") {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nConnection: close\r\n" + extraHeaders;
    if (declareLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return head + "\r\n" + body;
  }

  std::string Gather(const std::string& id) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++gathering_;
    gathered_.notify_all();
    bool all = gathered_.wait_for(lock, std::chrono::seconds(5), [&] { return stop_ || gathering_ >= gatherCount_; });
    return all ? Reply(200, "OK", id) : Reply(503, "Not Together", "");
  }

  void Serve(int client) {
    std::string request = ReadRequest(client);
    if (!request.empty()) {
      ++requestsSeen_;
      size_t start = request.find(' ') + 1;
      std::string path = request.substr(start, request.find(' ', start) - start);
      if (path == "/hello") {
        SendAll(client, Reply(200, "OK", "hello world"));
      } else if (path == "/silent") {
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else if (path.rfind("/gather/", 0) == 0) {
        SendAll(client, Gather(path.substr(8)));
      } else if (path.rfind("/size/", 0) == 0) {
        SendAll(client, Reply(200, "OK", std::string(std::stoul(path.substr(6)), 'x'), false));
      } else if (path.rfind("/declared/", 0) == 0) {
        SendAll(client, Reply(200, "OK", std::string(std::stoul(path.substr(10)), 'x')));
      } else if (path.rfind("/redirect?", 0) == 0) {
        SendAll(client, Reply(302, "Found", "", true, "Location: " + path.substr(10) + "\r\n"));
      } else {
        SendAll(client, Reply(404, "Not Found", "not here"));
      }
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requestsSeen_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // only the acceptor adds, and it is joined first
  std::mutex mutex_;
  std::condition_variable gathered_;
  int gathering_ = 0;
  int gatherCount_;
};

}  // namespace engine::testing
