// HttpClient against a local server: replies, HTTP and network errors, time-outs, concurrency,
// refused schemes, size caps, cancelling, and callbacks that run only inside Poll.
#include "platform/http/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "platform/http/LocalHttpServer.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;
using testing::LocalHttpServer;

// Runs the HTTP client against a real server on the loopback address and checks what its callbacks
// receive and when. Get only registers a request; the transfer and the callback happen inside
// Poll, so the tests must keep polling until a condition holds. The client's state is static and
// shared by all tests, whereas each test has its own server. Requests left over are therefore
// cancelled after each test.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A proxy from the environment would stand between us and the local server.
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
      ::unsetenv(name);
  }
  // The callbacks capture locals of the test by reference, so a request that outlived its test
  // would write to variables that are gone. The server still exists at this point, since the
  // fixture's members are destroyed after TearDown.
  void TearDown() override { HttpClient::CancelAll(); }

  // Polls like the game's frame loop until `done`, for at most `limit`.
  static bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = Clock::now() + limit;
    while (!done()) {
      // The condition is tested before the deadline, so one that already holds returns true
      // without a single Poll.
      if (Clock::now() > deadline) return false;
      HttpClient::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Fetches one URL and waits for its reply.
  static HttpResponse Fetch(const std::string& url, double timeoutSeconds = 10) {
    // Kept optional so that "no reply yet" differs from a reply whose fields are all at their
    // defaults.
    std::optional<HttpResponse> reply;
    HttpClient::Get(url, [&](const HttpResponse& response) { reply = response; }, timeoutSeconds);
    EXPECT_TRUE(PollUntil([&] { return reply.has_value(); })) << url;
    // Without a reply the check above has already failed the test; the default response merely
    // lets the caller go on.
    return reply.value_or(HttpResponse{});
  }

  LocalHttpServer server_;
};

TEST_F(HttpClientTest, SuccessfulReplyGivesStatusAndText) {
  HttpResponse reply = Fetch(server_.Url("/hello"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.text, "hello world");
  EXPECT_FALSE(reply.isNetworkError);
  EXPECT_FALSE(reply.isHttpError);
  EXPECT_EQ(reply.error, "");
  // A request stops counting as in flight once its reply has been delivered.
  EXPECT_EQ(HttpClient::InFlight(), 0u);
}

TEST_F(HttpClientTest, ErrorStatusIsAnHttpErrorWithItsBody) {
  HttpResponse reply = Fetch(server_.Url("/missing"));
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(reply.text, "not here");
  EXPECT_TRUE(reply.isHttpError);
  EXPECT_FALSE(reply.isNetworkError);
  EXPECT_NE(reply.error.find("404"), std::string::npos);
}

TEST_F(HttpClientTest, RefusedConnectionIsANetworkError) {
  // ClosedPort lets the system pick a free port and closes it again, so the connection is refused
  // at once. With no HTTP reply there is no status, hence 0 below.
  HttpResponse reply = Fetch("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort()) + "/hello");
  EXPECT_TRUE(reply.isNetworkError);
  EXPECT_FALSE(reply.isHttpError);
  EXPECT_EQ(reply.status, 0);
  EXPECT_FALSE(reply.error.empty());
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOut) {
  auto start = Clock::now();
  // The server reads this request and stays quiet, so only the 0.5 s limit can end it, well before
  // the 10 s that PollUntil allows.
  HttpResponse reply = Fetch(server_.Url("/silent"), 0.5);
  double waited = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_TRUE(reply.isNetworkError);
  EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;
  // Slightly below 0.5 s, to tolerate timer granularity.
  EXPECT_GE(waited, 0.45) << "gave up before its time-out";
}

// The server answers none of these until all are open at once, so they must run side by side.
TEST_F(HttpClientTest, SeveralRequestsRunAtTheSameTime) {
  constexpr int kRequests = 6;
  // A server of its own, because the fixture's server has a gather count of 0 and would answer at
  // once. A client that ran the requests one after another would get a 503 for the first after 5
  // s.
  LocalHttpServer gatherer(kRequests);
  std::vector<std::optional<HttpResponse>> replies(kRequests);
  for (int i = 0; i < kRequests; ++i)
    HttpClient::Get(gatherer.Url("/gather/" + std::to_string(i)), [&, i](const HttpResponse& r) { replies[i] = r; });
  // Requests count from the moment Get returns, before any Poll.
  EXPECT_EQ(HttpClient::InFlight(), static_cast<size_t>(kRequests));
  ASSERT_TRUE(PollUntil([&] { return HttpClient::InFlight() == 0; }));
  for (int i = 0; i < kRequests; ++i) {
    ASSERT_TRUE(replies[i].has_value());
    EXPECT_EQ(replies[i]->status, 200) << i;
    // Each body repeats the id from its own path, so this also catches replies handed to the wrong
    // callback.
    EXPECT_EQ(replies[i]->text, std::to_string(i));
  }
}

TEST_F(HttpClientTest, CallbackRunsOnlyInsidePollAndOnce) {
  int calls = 0;
  HttpClient::Get(server_.Url("/hello"), [&](const HttpResponse&) { ++calls; });
  // Give the transfer every chance to finish on its own: it must not, without Poll.
  auto deadline = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(server_.RequestsSeen(), 0) << "nothing is sent outside Poll";
  ASSERT_TRUE(PollUntil([&] { return calls > 0; }));
  // Further polls would expose a finished request that was still queued for delivery.
  for (int i = 0; i < 20; ++i) HttpClient::Poll();
  EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetchedAndRefusalsComeFromPoll) {
  const std::string port = std::to_string(LocalHttpServer::ClosedPort());
  // Besides other schemes, the list holds near misses: an empty URL, one without a scheme,
  // "httpx", a leading space and a single slash. A loose prefix check would let some of them
  // through.
  const std::string refused[] = {
      "ftp://127.0.0.1:" + port + "/file", "file:///etc/passwd", "gopher://127.0.0.1/", "", "127.0.0.1:" + port + "/",
      "httpx://127.0.0.1/", " http://127.0.0.1/", "http:/127.0.0.1/",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    std::optional<HttpResponse> reply;
    HttpClient::Get(url, [&](const HttpResponse& r) { reply = r; });
    EXPECT_FALSE(reply.has_value()) << "never inside Get";
    // One Poll is enough, as a refusal waits for no network traffic.
    HttpClient::Poll();
    ASSERT_TRUE(reply.has_value()) << "on the next Poll";
    EXPECT_TRUE(reply->isNetworkError);
    EXPECT_EQ(reply->status, 0);
  }
  EXPECT_EQ(Fetch("HTTP://127.0.0.1:" + server_.Url("/hello").substr(17)).text, "hello world") << "schemes ignore case";
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
  EXPECT_EQ(Fetch(server_.Url("/redirect?" + server_.Url("/hello"))).text, "hello world");
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/"}) {
    SCOPED_TRACE(target);
    // The server copies everything after the question mark into the Location header. The first URL
    // is plain http, so the scheme has to be checked again for the redirect's target.
    HttpResponse reply = Fetch(server_.Url(std::string("/redirect?") + target));
    EXPECT_TRUE(reply.isNetworkError);
    EXPECT_EQ(reply.text, "");
    EXPECT_NE(reply.error.find("not supported"), std::string::npos) << "refused, not tried: " << reply.error;
  }
}

// Replies up to the cap arrive whole; one byte more fails soft, whether or not its size was announced.
TEST_F(HttpClientTest, RepliesAreCappedInSize) {
  const std::string limit = std::to_string(HttpClient::kMaxReplyBytes);
  const std::string over = std::to_string(HttpClient::kMaxReplyBytes + 1);
  struct Case {
    std::string path;
    bool fits;
  };
  // The "/size/" replies carry no Content-Length and end when the connection closes, so the client
  // can only find the excess by counting what arrives. The "/declared/" replies announce their
  // length up front.
  const Case cases[] = {
      {"/size/" + limit, true}, {"/declared/" + limit, true}, {"/size/" + over, false}, {"/declared/" + over, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpResponse reply = Fetch(server_.Url(c.path));
    EXPECT_EQ(reply.isNetworkError, !c.fits) << reply.error;
    // A reply over the cap delivers no text at all, not a truncated piece.
    EXPECT_EQ(reply.text.size(), c.fits ? HttpClient::kMaxReplyBytes : 0u);
    if (!c.fits) {
      EXPECT_NE(reply.error.find("larger than"), std::string::npos) << reply.error;
    }
  }
}

TEST_F(HttpClientTest, CancelledRequestsNeverCallBack) {
  int calls = 0;
  // All requests share this counter, so its value tells how many callbacks ran in total.
  auto count = [&](const HttpResponse&) { ++calls; };
  RequestId silent = HttpClient::Get(server_.Url("/silent"), count);
  // Even a refused URL stays cancellable, because its error is not delivered until a Poll.
  RequestId refused = HttpClient::Get("ftp://127.0.0.1/", count);
  RequestId hello = HttpClient::Get(server_.Url("/hello"), count);
  EXPECT_EQ(HttpClient::InFlight(), 3u);
  EXPECT_TRUE(HttpClient::Cancel(silent));
  EXPECT_TRUE(HttpClient::Cancel(refused));
  EXPECT_FALSE(HttpClient::Cancel(silent)) << "already gone";
  EXPECT_EQ(HttpClient::InFlight(), 1u);
  ASSERT_TRUE(PollUntil([&] { return HttpClient::InFlight() == 0; }));
  // Of the three requests only "/hello" was left to call back.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(HttpClient::Cancel(hello)) << "already delivered";

  for (int i = 0; i < 3; ++i) HttpClient::Get(server_.Url("/silent"), count);
  HttpClient::Get("file:///", count);
  HttpClient::CancelAll();
  EXPECT_EQ(HttpClient::InFlight(), 0u);
  // Gives any dropped request the chance to call back after all; the count must stay at 1.
  for (int i = 0; i < 20; ++i) HttpClient::Poll();
  EXPECT_EQ(calls, 1);
}

// A callback may start requests; their callbacks wait for a later Poll, even when they fail at once.
TEST_F(HttpClientTest, RequestsStartedFromACallbackCompleteInALaterPoll) {
  std::vector<std::string> order;
  HttpClient::Get(server_.Url("/hello"), [&](const HttpResponse&) {
    order.push_back("first");
    HttpClient::Get("ftp://127.0.0.1/", [&](const HttpResponse&) { order.push_back("refused"); });
    HttpClient::Get(server_.Url("/missing"), [&](const HttpResponse& r) { order.push_back(std::to_string(r.status)); });
  });
  // PollUntil looks at the condition after every Poll, so it stops right after the one that ran
  // the first callback. A nested callback run in that same Poll would already show up in the order
  // below.
  ASSERT_TRUE(PollUntil([&] { return !order.empty(); }));
  EXPECT_EQ(order, std::vector<std::string>{"first"});
  ASSERT_TRUE(PollUntil([&] { return HttpClient::InFlight() == 0; }));
  // The refusal comes first since it needs no round trip to the server, while the 404 does.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "refused", "404"}));
}

TEST_F(HttpClientTest, ShutdownDropsEverythingAndTheClientStartsAfresh) {
  int calls = 0;
  HttpClient::Get(server_.Url("/silent"), [&](const HttpResponse&) { ++calls; });
  HttpClient::Shutdown();
  EXPECT_EQ(HttpClient::InFlight(), 0u);
  // Polling after a shutdown is allowed and finds nothing to deliver.
  HttpClient::Poll();
  EXPECT_EQ(calls, 0);
  // No explicit restart is needed: the next Get works again.
  EXPECT_EQ(Fetch(server_.Url("/hello")).status, 200);
}

}  // namespace
}  // namespace engine
