// HTTP GET requests that run in the background and complete on the main thread, in Poll.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

using RequestId = uint64_t;

struct HttpResponse {
  /// The HTTP status, 0 when no reply came.
  long status = 0;
  /// The body of the reply (also of an error reply).
  std::string text;
  /// No usable reply: refused, unreachable, timed out, too large, or a URL we do not fetch.
  bool isNetworkError = false;
  /// A reply with status 400 or above.
  bool isHttpError = false;
  /// What went wrong, for the log; empty on success.
  std::string error;
};

/// GET over libcurl's multi interface. Nothing blocks: transfers advance and callbacks run only
/// inside Poll, which the host calls once per frame on the main thread. Only http:// and https://
/// URLs are fetched; any other fails as a network error on the next Poll.
class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  /// Replies beyond this size fail as network errors rather than filling memory.
  static constexpr size_t kMaxReplyBytes = 4 * 1024 * 1024;
  static constexpr double kDefaultTimeoutSeconds = 10;

  /// Starts a GET; `callback` runs once, in a later Poll, unless the request is cancelled first.
  /// A time-out of zero or less means the default.
  static RequestId Get(const std::string& url, Callback callback, double timeoutSeconds = kDefaultTimeoutSeconds);

  /// Advances every transfer and runs the callbacks of those that finished, in the order they finished.
  static void Poll();

  /// Drops a request; its callback never runs. False when it had already completed or never existed.
  static bool Cancel(RequestId id);
  static void CancelAll();

  /// Requests whose callbacks have not run yet.
  static size_t InFlight();

  /// Cancels everything and releases libcurl (at exit; a later Get starts afresh).
  static void Shutdown();
};

}  // namespace engine
