// HttpClient over libcurl's multi interface, pumped from Poll on the main thread.
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

namespace engine {

namespace {

// Longer than any request the game makes; keeps the millisecond count far from overflow.
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;
constexpr long kMaxRedirects = 5;

struct Request {
  RequestId id = 0;
  HttpClient::Callback callback;
  CURL* easy = nullptr;
  std::string body;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  HttpResponse response;
};

struct Client {
  CURLM* multi = nullptr;
  bool curlReady = false;
  RequestId nextId = 1;
  std::map<RequestId, std::unique_ptr<Request>> requests;
  // Completed requests whose callbacks are due, in the order they completed.
  std::deque<RequestId> finished;
  bool polling = false;

  // libcurl is set up here, inside the construction of this static, so that the TLS library's
  // exit handlers (registered by curl_global_init) run after our destructor, not before it.
  Client() { curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }
  ~Client() { Release(); }

  CURLM* Multi() {
    if (!multi && curlReady) multi = curl_multi_init();
    return multi;
  }

  void DropTransfer(Request& request) {
    if (!request.easy) return;
    if (multi) curl_multi_remove_handle(multi, request.easy);
    curl_easy_cleanup(request.easy);
    request.easy = nullptr;
  }

  void Release() {
    for (auto& [id, request] : requests) DropTransfer(*request);
    requests.clear();
    finished.clear();
    if (multi) curl_multi_cleanup(multi);
    multi = nullptr;
  }
};

Client& TheClient() {
  static Client client;
  return client;
}

HttpResponse NetworkError(const std::string& error) {
  HttpResponse response;
  response.isNetworkError = true;
  response.error = error;
  return response;
}

bool IsHttpUrl(const std::string& url) {
  auto startsWith = [&](std::string_view scheme) {
    if (url.size() < scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  return startsWith("http://") || startsWith("https://");
}

size_t OnData(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const size_t bytes = size * count;
  if (request->body.size() + bytes > HttpClient::kMaxReplyBytes) {
    request->tooLarge = true;
    return 0;  // anything short of `bytes` makes libcurl abort the transfer
  }
  request->body.append(data, bytes);
  return bytes;
}

long TimeoutMilliseconds(double seconds) {
  if (!(seconds > 0)) seconds = HttpClient::kDefaultTimeoutSeconds;
  return std::lround(std::min(seconds, kMaxTimeoutSeconds) * 1000.0);
}

bool StartTransfer(Client& client, Request& request, const std::string& url, double timeoutSeconds) {
  CURLM* multi = client.Multi();
  if (!multi) return false;
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  request.easy = easy;
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
            // libcurl itself refuses every other scheme, also on redirects.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TimeoutMilliseconds(timeoutSeconds)) == CURLE_OK &&
            // Time-outs without signals: we share the process with the game.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                             static_cast<curl_off_t>(HttpClient::kMaxReplyBytes)) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnData) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_PRIVATE, &request) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.errorBuffer) == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "spacetd") == CURLE_OK &&
            curl_multi_add_handle(multi, easy) == CURLM_OK;
  if (!ok) {
    curl_easy_cleanup(easy);
    request.easy = nullptr;
  }
  return ok;
}

HttpResponse ResponseOf(Request& request, CURLcode result) {
  if (request.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
    return NetworkError("reply larger than " + std::to_string(HttpClient::kMaxReplyBytes) + " bytes");
  if (result != CURLE_OK)
    return NetworkError(request.errorBuffer[0] ? request.errorBuffer : curl_easy_strerror(result));
  HttpResponse response;
  curl_easy_getinfo(request.easy, CURLINFO_RESPONSE_CODE, &response.status);
  response.text = std::move(request.body);
  response.isHttpError = response.status >= 400;
  if (response.isHttpError) response.error = "HTTP " + std::to_string(response.status);
  return response;
}

void CollectFinishedTransfers(Client& client) {
  int running = 0;
  curl_multi_perform(client.multi, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(client.multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    // The message dies with the handle's removal, so take what we need first.
    CURL* easy = message->easy_handle;
    CURLcode result = message->data.result;
    char* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    auto* request = reinterpret_cast<Request*>(owner);
    request->response = ResponseOf(*request, result);
    client.DropTransfer(*request);
    client.finished.push_back(request->id);
  }
}

// Runs the callbacks due at the start of this call; a request one of them starts waits for the next Poll.
void DeliverFinished(Client& client) {
  for (size_t due = client.finished.size(); due > 0 && !client.finished.empty(); --due) {
    RequestId id = client.finished.front();
    client.finished.pop_front();
    auto it = client.requests.find(id);
    if (it == client.requests.end()) continue;  // cancelled
    std::unique_ptr<Request> request = std::move(it->second);
    client.requests.erase(it);
    if (request->callback) request->callback(request->response);
  }
}

}  // namespace

RequestId HttpClient::Get(const std::string& url, Callback callback, double timeoutSeconds) {
  Client& client = TheClient();
  RequestId id = client.nextId++;
  auto request = std::make_unique<Request>();
  request->id = id;
  request->callback = std::move(callback);
  // Failures found here are reported like any other, from the next Poll, never from inside Get.
  // (The URL is left out of messages: it may carry a private key.)
  bool failed = true;
  if (!IsHttpUrl(url)) request->response = NetworkError("only http and https URLs are fetched");
  else if (!StartTransfer(client, *request, url, timeoutSeconds)) request->response = NetworkError("cannot start the request");
  else failed = false;
  if (failed) client.finished.push_back(id);
  client.requests[id] = std::move(request);
  return id;
}

void HttpClient::Poll() {
  Client& client = TheClient();
  if (client.polling) return;  // a callback that polls again gets nothing new
  client.polling = true;
  struct Done {
    Client& client;
    ~Done() { client.polling = false; }
  } done{client};
  if (client.multi) CollectFinishedTransfers(client);
  DeliverFinished(client);
}

bool HttpClient::Cancel(RequestId id) {
  Client& client = TheClient();
  auto it = client.requests.find(id);
  if (it == client.requests.end()) return false;
  client.DropTransfer(*it->second);
  client.requests.erase(it);
  return true;
}

void HttpClient::CancelAll() {
  Client& client = TheClient();
  for (auto& [id, request] : client.requests) client.DropTransfer(*request);
  client.requests.clear();
  client.finished.clear();
}

size_t HttpClient::InFlight() { return TheClient().requests.size(); }

void HttpClient::Shutdown() { TheClient().Release(); }

}  // namespace engine
