// The HTTP client and the web view against a local server on 127.0.0.1.
// Debian builds cpp-httplib as a library with these features; the header
// must see the same switches.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/WebView.h"
#include "support/CuttingPeer.h"
#include "support/EngineTest.h"
#include "support/StallingPeer.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// A port nothing listens on: bound once, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still 0 from the initialiser, so the kernel picks a free port here. The
    // getsockname call below writes the chosen number back into addr.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        ADD_FAILURE() << "closedPort: cannot bind a loopback socket";
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is kept in network byte order, while callers put it into a URL as decimal text, so
    // it is converted here. The socket never listened and is already closed, so a connection to
    // this port is refused at once rather than left waiting.
    return ntohs(addr.sin_port);
}

// A plain HTTP server that lives as long as the fixture, with one route for each outcome the tests
// need. Its handlers run on the server's threads while the test reads the counters on its own, so
// the counters are atomic and the stall flag is guarded by a mutex.
class LocalServer {
public:
    LocalServer() {
        // Only this route counts hits. A request that gets here by way of /redirect counts too, so
        // hits() tells whether the page itself was reached.
        server_.Get("/ok", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content("hello", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server_.Get("/error", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            // The handler sleeps until the destructor sets released_, or for 20 seconds at most.
            // Because the flag is tested as a predicate, a spurious wake-up does not end the
            // stall, and a release that came before the wait is not missed.
            cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        // The query gives the body's exact length: /sized?n=1001 answers with 1001 bytes, which is
        // one too many for a cap of 1000.
        server_.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        // Endless chunked body: shows that the client stops reading at the cap.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(size_t{64} * 1024, 'y');
                // Returning false ends the transfer, either because the client has hung up or
                // because enough was sent. 4096 chunks of 64 KiB make exactly 256 MiB, which is
                // not yet over the limit, so one more chunk goes out before the next call stops.
                if (sent_ > (256u << 20) || !sink.write(chunk.data(), chunk.size())) return false;
                sent_ += chunk.size();
                return true;
            });
        });
        server_.Get("/redirect",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // The target is a local file, so a client that followed this redirect would hand file
        // contents over as a page. The tests expect it to stop at the 302.
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        // The placeholder makes a request without the header visible in the body, where an empty
        // body could also mean that the header was sent empty.
        server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_header("User-Agent") ? req.get_header_value("User-Agent") : "(none)",
                            "text/plain");
        });
        // Redirects to itself without end, so the request can finish only because the client
        // limits how many redirects it follows.
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        // Binding comes before the thread starts, so port_ is set once and url() is right as soon
        // as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The stalled handlers are released before the server is stopped. The listening thread ends
    // only when its running handlers have, so without the release join() could wait out the rest
    // of their 20 seconds.
    ~LocalServer() {
        {
            // The flag changes under the lock so that a handler which has just found it false, but
            // is not yet asleep, cannot miss the notification.
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        cv_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int hits() const { return hits_; }
    size_t sent() const { return sent_; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
    std::atomic<size_t> sent_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
    // Guarded by mutex_. It goes from false to true once, in the destructor.
    bool released_ = false;
};

// What the response callback saw, copied out so that a test can check it after the delivering
// frame. calls stays 0 until a delivery, and a value above 1 means that the same request was
// delivered twice.
struct Result {
    int calls = 0;
    bool onMainThread = false;
    bool succeed = false;
    long code = 0;
    std::string error;
    std::string body;
    std::string tag;
};

class HttpTest : public EngineTest {
protected:
    void SetUp() override {
        // Counted before the base class sets anything up and compared after it has torn everything
        // down, so the engine's own objects cancel out and only leaked ones remain in the
        // difference.
        liveBefore_ = Ref::liveCount();
        EngineTest::SetUp();
        mainThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        // The client goes first, while the engine and server_ still exist: its worker may be in
        // the middle of a transfer, and the requests it holds must be released before the live
        // count is compared.
        HttpClient::destroyInstance();
        EngineTest::TearDown();
        EXPECT_EQ(Ref::liveCount(), liveBefore_) << "requests or responses leaked";
    }

    // Sends a GET and returns at once with a Result that the callback fills in later. Caller and
    // callback share its ownership, so either may outlive the other. The main thread's id is
    // copied into the callback, which therefore needs nothing from the fixture.
    std::shared_ptr<Result> get(const std::string& url, const std::string& tag = "") {
        auto result = std::make_shared<Result>();
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setTag(tag);
        const std::thread::id main = mainThread_;
        request->setResponseCallback([result, main](HttpClient*, HttpResponse* response) {
            ++result->calls;
            result->onMainThread = std::this_thread::get_id() == main;
            result->succeed = response->isSucceed();
            result->code = response->getResponseCode();
            result->error = response->getErrorBuffer();
            // Copied by range and not as a C string, so a zero byte in the body does not cut it
            // short.
            result->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            result->tag = response->getHttpRequest()->getTag();
        });
        HttpClient::getInstance()->send(request);
        // Gives up the reference that new created. From here on the client's own reference keeps
        // the request alive, and the live count in TearDown shows whether that one was released as
        // well.
        request->release();
        return result;
    }

    // Lets the worker finish, then runs the frame that delivers.
    void settle() {
        // On failure ASSERT_TRUE leaves only this helper, not the test that called it, so the
        // tests go on to check calls themselves.
        ASSERT_TRUE(HttpClient::getInstance()->waitForIdle(20));
        frames(1);
    }

    LocalServer server_;
    std::thread::id mainThread_;
    long liveBefore_ = 0;
};

TEST_F(HttpTest, CompletionsArriveOnTheMainThreadOnlyWhenTheDirectorSteps) {
    auto r = get(server_.url("/ok"), "rating");
    ASSERT_TRUE(HttpClient::getInstance()->waitForIdle(20));
    // Idle means that no transfer is left, not that the callbacks have run: the finished response
    // still waits for a frame.
    EXPECT_EQ(HttpClient::getInstance()->inFlight(), 0u);
    EXPECT_EQ(r->calls, 0) << "delivered before a frame ran";
    frames(1);
    EXPECT_EQ(r->calls, 1);
    EXPECT_TRUE(r->onMainThread);
    EXPECT_TRUE(r->succeed);
    EXPECT_EQ(r->code, 200);
    EXPECT_EQ(r->body, "hello");
    EXPECT_EQ(r->tag, "rating");
    // Further frames must not deliver the same response again.
    frames(3);
    EXPECT_EQ(r->calls, 1);
}

TEST_F(HttpTest, RequestsCarryTheUserAgentTheHostNamesForTheWholeProcess) {
    // The user agent belongs to the process and not to a client, so this holds only if each test
    // that sets it puts the empty string back, as the last line of this test does.
    ASSERT_EQ(HttpClient::getUserAgent(), "");
    auto unnamed = get(server_.url("/agent"));
    settle();
    EXPECT_EQ(unnamed->body, "(none)");

    HttpClient::setUserAgent("reader/2.0");
    auto named = get(server_.url("/agent"));
    settle();
    EXPECT_EQ(named->body, "reader/2.0");
    // A client made afresh (hub makes one per run) sends it too.
    HttpClient::destroyInstance();
    auto again = get(server_.url("/agent"));
    settle();
    EXPECT_EQ(again->body, "reader/2.0");
    HttpClient::setUserAgent("");
}

TEST_F(HttpTest, StatusAndTransportFailures) {
    struct Case {
        std::string url;
        bool succeed;
        long code;  // 0: any negative curl code
        std::string body;
        std::string errorPart;
    };
    // An HTTP error keeps its status and its body, as /missing shows with 404 and "not here". A
    // transport failure has no status and gives a negative code. The two redirects that are not
    // followed to an end report 302, the last status received.
    const std::vector<Case> cases = {
        {server_.url("/ok"), true, 200, "hello", ""},
        {server_.url("/redirect"), true, 200, "hello", ""},
        {server_.url("/missing"), false, 404, "not here", "404"},
        {server_.url("/error"), false, 500, "", "500"},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/ok", false, 0, "", ""},
        {"file:///etc/hostname", false, 0, "", ""},
        {"ftp://127.0.0.1/x", false, 0, "", ""},
        {server_.url("/to-file"), false, 302, "", ""},
        {server_.url("/loop"), false, 302, "", ""},
        {"", false, 0, "", ""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto r = get(c.url);
        settle();
        ASSERT_EQ(r->calls, 1) << c.url;
        EXPECT_EQ(r->succeed, c.succeed) << c.url;
        if (c.code)
            EXPECT_EQ(r->code, c.code) << c.url;
        else
            EXPECT_LT(r->code, 0) << c.url;
        EXPECT_EQ(r->body, c.body) << c.url;
        EXPECT_EQ(r->error.empty(), c.succeed) << c.url << ": " << r->error;
        // Searching for an empty string succeeds at position 0, so this line tests something only
        // in the rows that name an error part, 404 and 500.
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
        EXPECT_EQ(log.countContaining("HTTP: "), c.succeed ? 0u : 1u) << c.url;
    }
}

// A reply whose connection ends before its headers do is no page, whatever
// its status line said; one that ends inside a body of known length neither.
// A whole reply delimited by the end of the connection is a page.
TEST_F(HttpTest, AReplyCutShortIsAFailure) {
    struct Case {
        std::string reply;
        bool succeed;
        std::string body;
    };
    // What counts is whether the end of the page can be known. With Content-Length: 5, "hel" is
    // two bytes short and fails. Without a length, the end of the connection ends the body, so
    // "hello" is whole. The last row has its blank line and no body, which makes an empty page but
    // a complete one.
    const std::vector<Case> cases = {
        {"HTTP/1.1 200 OK\r\nContent-Le", false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false, ""},
        {"HTTP/1.1 200 OK\r\n", false, ""},
        {"HTTP/1.1 200 OK", false, ""},
        {"HTTP/1.1 20", false, ""},
        {"", false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", false, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true, "hello"},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nhello", true, "hello"},
        {"HTTP/1.1 200 OK\r\n\r\n", true, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Spells out CR and LF so that a failing case is shown on one readable line.
        for (char ch : c.reply) shown += ch == '\r' ? "\\r" : ch == '\n' ? "\\n" : std::string(1, ch);
        SCOPED_TRACE(shown);
        CuttingPeer peer(c.reply);
        LogCapture log;
        auto r = get(peer.url("/privacy"));
        settle();
        ASSERT_EQ(r->calls, 1);
        EXPECT_EQ(r->succeed, c.succeed) << r->error;
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->error.empty(), c.succeed) << r->error;
        EXPECT_EQ(log.countContaining("HTTP: "), c.succeed ? 0u : 1u);
    }
}

TEST_F(HttpTest, AStalledServerTimesOut) {
    // One second for each limit keeps the test short and well below the 20 seconds the route
    // stalls for, so the late answer cannot be what ends the request.
    HttpClient::getInstance()->setTimeoutForConnect(1);
    HttpClient::getInstance()->setTimeoutForRead(1);
    auto r = get(server_.url("/stall"));
    settle();
    ASSERT_EQ(r->calls, 1);
    EXPECT_FALSE(r->succeed);
    // Leaves out the first letter, so the message matches with either a capital or a small t.
    EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
    EXPECT_TRUE(r->body.empty());
}

TEST_F(HttpTest, ABodyOverTheCapFailsAndIsDropped) {
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getMaxBodyBytes(), 4u << 20);
    // The cap is inclusive: 1000 bytes still pass and 1001 fail. The endless body announces no
    // length, so there the client has to count what it receives.
    client->setMaxBodyBytes(1000);
    auto exact = get(server_.url("/sized?n=1000"));
    auto over = get(server_.url("/sized?n=1001"));
    auto endless = get(server_.url("/endless"));
    settle();
    ASSERT_EQ(exact->calls, 1);
    EXPECT_TRUE(exact->succeed);
    EXPECT_EQ(exact->body.size(), 1000u);
    for (const auto& r : {over, endless}) {
        ASSERT_EQ(r->calls, 1);
        EXPECT_FALSE(r->succeed);
        EXPECT_EQ(r->code, 200);  // as received
        EXPECT_EQ(r->error, "body larger than 1000 bytes");
        EXPECT_TRUE(r->body.empty());
    }
    // The transfer stopped near the cap, not after the server's 256 MiB.
    EXPECT_LT(server_.sent(), 64u << 20);
}

TEST_F(HttpTest, ShutdownStopsTheWorkerAndDropsEveryPendingCallback) {
    auto delivered = get(server_.url("/ok"));  // finished, its frame not yet run
    ASSERT_TRUE(HttpClient::getInstance()->waitForIdle(20));
    auto stalled = get(server_.url("/stall"));  // on the worker
    auto queued = get(server_.url("/ok"));      // behind it
    // Catches requests in three states at once: finished but undelivered, running on the worker,
    // and waiting in the queue. None of them may call back afterwards, however many frames run.
    HttpClient::destroyInstance();
    frames(5);
    EXPECT_EQ(delivered->calls, 0);
    EXPECT_EQ(stalled->calls, 0);
    EXPECT_EQ(queued->calls, 0);

    // A new client works, and the old one's queued completion stays dead.
    auto again = get(server_.url("/ok"));
    settle();
    EXPECT_EQ(again->calls, 1);
    EXPECT_EQ(delivered->calls, 0);
}

TEST_F(HttpTest, ACallbackMaySendAgain) {
    auto second = std::make_shared<Result>();
    auto* request = new HttpRequest();
    request->setUrl(server_.url("/ok"));
    const std::string next = server_.url("/ok");
    // get() returns before its request is answered, so the Result copied here is still empty and
    // second never shows the delivery. That is why the test counts the server's hits.
    request->setResponseCallback([this, second, next](HttpClient*, HttpResponse*) { *second = *get(next); });
    HttpClient::getInstance()->send(request);
    request->release();
    // The first settle delivers the first answer, whose callback sends the next request. The
    // second settle waits for that one.
    settle();
    settle();
    EXPECT_EQ(server_.hits(), 2);
}

// --- web view -----------------------------------------------------------

struct Reports {
    std::vector<std::string> events;  // "start:<url>", "finish:<url>", "fail:<url>"
    // Once a start is reported on another thread this stays false, as each report is combined with
    // the earlier ones.
    bool allStartsOnMain = true;
};

class WebViewTest : public HttpTest {
protected:
    // Adds a view to the scene with callbacks that record into reports, which they share so that
    // events can be checked after the view is gone. allow is the answer given to every
    // should-start question. The returned pointer carries no ownership: once the view is removed
    // from the scene and the pool has drained, it must not be used.
    WebView* makeView(const std::shared_ptr<Reports>& reports, bool allow = true) {
        WebView* view = WebView::create();
        const std::thread::id main = mainThread_;
        view->setOnShouldStartLoading([reports, allow, main](WebView*, const std::string& url) {
            reports->events.push_back("start:" + url);
            reports->allStartsOnMain = reports->allStartsOnMain && std::this_thread::get_id() == main;
            return allow;
        });
        view->setOnDidFinishLoading(
            [reports](WebView*, const std::string& url) { reports->events.push_back("finish:" + url); });
        view->setOnDidFailLoading(
            [reports](WebView*, const std::string& url) { reports->events.push_back("fail:" + url); });
        scene()->addChild(view);
        return view;
    }
};

TEST_F(WebViewTest, A2xxPageFinishesAndOtherOutcomesFail) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/privacy";
    struct Case {
        std::string url;
        std::string outcome;
    };
    const std::vector<Case> cases = {{server_.url("/ok"), "finish"},
                                     {server_.url("/missing"), "fail"},
                                     {server_.url("/error"), "fail"},
                                     {refused, "fail"}};
    for (const Case& c : cases) {
        auto reports = std::make_shared<Reports>();
        WebView* view = makeView(reports);
        view->loadURL(c.url);
        EXPECT_TRUE(reports->events.empty()) << "should-start is asked in the next frame";
        frames(1);
        // The first frame asks should-start and sends the request. The outcome can arrive only in
        // a later frame, so exactly one event is expected here and the view is still loading.
        EXPECT_EQ(reports->events, std::vector<std::string>{"start:" + c.url});
        EXPECT_TRUE(view->isLoading());
        settle();
        EXPECT_EQ(reports->events, (std::vector<std::string>{"start:" + c.url, c.outcome + ":" + c.url}));
        EXPECT_FALSE(view->isLoading());
        // The text of a failed page is not shown, even when the server sent one, as /missing does.
        EXPECT_EQ(view->getPageText(), c.outcome == "finish" ? "hello" : "");
        EXPECT_TRUE(reports->allStartsOnMain);
        view->removeFromParent();
    }
}

TEST_F(WebViewTest, ReloadAsksAgainAndARefusedStartLoadsNothing) {
    auto reports = std::make_shared<Reports>();
    WebView* view = makeView(reports);
    view->setScalesPageToFit(true);
    EXPECT_TRUE(view->getScalesPageToFit());
    view->loadURL(server_.url("/ok"));
    frames(1);
    settle();
    view->reload();
    frames(1);
    settle();
    EXPECT_EQ(server_.hits(), 2);
    EXPECT_EQ(view->getLoadCount(), 2u);
    // Two loads with a start and a finish each.
    EXPECT_EQ(reports->events.size(), 4u);

    auto refused = std::make_shared<Reports>();
    WebView* closed = makeView(refused, false);
    closed->loadURL(server_.url("/ok"));
    frames(1);
    settle();
    frames(2);
    EXPECT_EQ(refused->events, std::vector<std::string>{"start:" + server_.url("/ok")});
    EXPECT_EQ(server_.hits(), 2);
    EXPECT_FALSE(closed->isLoading());
}

TEST_F(WebViewTest, AViewGoneBeforeItsLoadCompletesGetsNoCallback) {
    auto early = std::make_shared<Reports>();
    WebView* before = makeView(early);
    before->loadURL(server_.url("/ok"));
    before->removeFromParent();
    // Draining the pool here frees the view before any frame has run, so not even its start may be
    // reported.
    PoolManager::drain();  // gone before the load even starts
    frames(2);

    auto late = std::make_shared<Reports>();
    WebView* during = makeView(late);
    during->loadURL(server_.url("/ok"));
    frames(1);  // request sent
    ASSERT_EQ(late->events.size(), 1u);
    during->removeFromParent();
    frames(1);  // the pool frees it
    settle();
    frames(2);
    EXPECT_TRUE(early->events.empty());
    EXPECT_EQ(late->events.size(), 1u);
    // Only the second view got as far as sending its request. The first was gone before its load
    // could begin.
    EXPECT_EQ(server_.hits(), 1);
}

TEST_F(WebViewTest, OnlyTheLatestLoadReports) {
    auto reports = std::make_shared<Reports>();
    WebView* view = makeView(reports);
    view->loadURL(server_.url("/missing"));
    frames(1);
    view->loadURL(server_.url("/ok"));  // supersedes the first, already in flight
    frames(1);
    settle();
    settle();
    // The three events are a start for each load and the finish of the second. The superseded load
    // reports neither a finish nor a failure, although its 404 still comes back.
    ASSERT_EQ(reports->events.size(), 3u);
    EXPECT_EQ(reports->events.back(), "finish:" + server_.url("/ok"));

    view->loadURL(server_.url("/ok"));
    frames(1);
    view->stopLoading();
    settle();
    EXPECT_EQ(reports->events.size(), 4u);  // its start only
}

// --- virtual time ---------------------------------------------------------

// The client as a virtual-clock host drives it: awaitVirtualFrame before
// every frame.
class VirtualHttpTest : public HttpTest {
protected:
    // Keeps to one awaitVirtualFrame before each frame, the order in which the client counts
    // virtual time. Calling frames() directly in these tests would step the engine without the
    // client's wait.
    void hostFrames(int count) {
        for (int i = 0; i < count; ++i) {
            HttpClient::getInstance()->awaitVirtualFrame();
            frames(1);
        }
    }
};

TEST_F(VirtualHttpTest, PromptAnswersArriveInTheNextFrameEveryTime) {
    // The client counts virtual time only after it has been driven this way, so one frame runs
    // before anything is checked or sent.
    hostFrames(1);
    EXPECT_TRUE(HttpClient::getInstance()->countsVirtualTime());
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x";
    // Whether an answer makes the next frame could depend on thread timing, so a single lucky
    // round would prove little. A success, a 404 and a refused connection must all be on time in
    // each of the 20 rounds.
    for (int round = 0; round < 20; ++round) {
        auto ok = get(server_.url("/ok"));
        auto missing = get(server_.url("/missing"));
        auto failed = get(refused);
        hostFrames(1);
        EXPECT_EQ(ok->calls, 1) << round;
        EXPECT_TRUE(ok->succeed);
        EXPECT_EQ(missing->calls, 1) << round;
        EXPECT_EQ(missing->code, 404);
        EXPECT_EQ(failed->calls, 1) << round;
        EXPECT_FALSE(failed->succeed);
    }
}

// Peers that never finish: each request fails in the frame its time-out is
// reached in virtual time, whatever the peer does meanwhile, and other
// requests are not held up by them. (The real time this takes is bounded by
// the one-second grace per request; CTest's time-out is the hang guard.)
TEST_F(VirtualHttpTest, StalledPeersTimeOutAfterTheirVirtualTimeOuts) {
    StallingPeer silent(StallingPeer::Mode::SILENT);
    StallingPeer trickle(StallingPeer::Mode::TRICKLE, 0.05);
    hostFrames(1);
    struct Case {
        std::string url;
        int frame;  // sent before frame 1 at virtual time T: frame k runs at T + (k - 1) / 60
        std::string error;
    };
    // The frame numbers follow from the time-outs: 30 s is reached when (k - 1) / 60 = 30, so k =
    // 1801, and the 10 s for connecting gives k = 601. The last row shows that a prompt answer
    // still comes in frame 1 while the other three hang.
    const std::vector<Case> cases = {
        {silent.url("/privacy"), 1801, "timed out after 30 s (virtual time)"},
        {trickle.url("/privacy"), 1801, "timed out after 30 s (virtual time)"},
        // TLS never completes: still connecting when the connect time-out passes.
        {silent.url("/privacy", "https"), 601, "connection timed out after 10 s (virtual time)"},
        {server_.url("/ok"), 1, ""},
    };
    std::vector<std::shared_ptr<Result>> results;
    for (const Case& c : cases) results.push_back(get(c.url));
    // 0 means not yet delivered. Only the first frame in which a result shows up is stored.
    std::vector<int> arrived(cases.size(), 0);
    // Runs 99 frames past the last expected time-out, so a delivery that is late or repeated is
    // seen too.
    for (int frame = 1; frame <= 1900; ++frame) {
        hostFrames(1);
        for (size_t i = 0; i < cases.size(); ++i)
            if (results[i]->calls > 0 && arrived[i] == 0) arrived[i] = frame;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(arrived[i], c.frame) << c.url;
        EXPECT_EQ(results[i]->calls, 1) << c.url;
        EXPECT_EQ(results[i]->error, c.error) << c.url;
        if (!c.error.empty()) {
            EXPECT_FALSE(results[i]->succeed);
            EXPECT_EQ(results[i]->code, -28) << "as curl's own time-out";
            EXPECT_TRUE(results[i]->body.empty());
        }
    }
    EXPECT_GT(trickle.bytesSent(), 0) << "the trickling peer must have been heard";

    // Shorter time-outs count the same way.
    HttpClient::getInstance()->setTimeoutForConnect(1);
    HttpClient::getInstance()->setTimeoutForRead(2);
    auto shorter = get(silent.url("/privacy"));
    int frames = 0;
    // The limit turns an answer that never comes into a failed check instead of an endless loop.
    while (shorter->calls == 0 && frames < 1000) {
        hostFrames(1);
        ++frames;
    }
    // 2 s at 60 frames each, plus the first frame, which runs at the moment of sending: 2 * 60 + 1
    // = 121. The silent peer does accept the connection, so the read time-out applies and not the
    // shorter one for connecting.
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(shorter->error, "timed out after 2 s (virtual time)");
}

// --- https ----------------------------------------------------------------

// A throw-away self-signed certificate for 127.0.0.1, its PEM file trusted by
// the client of one test only.
struct TestCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    std::string pemPath;

    explicit TestCertificate(const TempDir& dir) {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows the
        // extensions added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until an hour from now, which leaves room for small clock
        // differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the key that signs below is the certificate's
        // own, which makes it self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The URLs name the host by its IP address, which is matched against an IP entry among the
        // alternative names. CA:TRUE lets the certificate serve as its own trusted root.
        const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                          {NID_basic_constraints, "critical,CA:TRUE"}};
        for (const auto& e : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, e.first, e.second);
            // X509_add_ext stores a copy, so the extension made here must still be freed.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers all the fields set above. A change made
        // after it would invalidate the certificate.
        X509_sign(cert, key, EVP_sha256());
        pemPath = dir.file("ca.pem");
        FILE* f = std::fopen(pemPath.c_str(), "w");
        // ASSERT macros return from the function and so cannot be used in a constructor. The
        // failure is recorded and construction goes on.
        if (!f || !PEM_write_X509(f, cert)) ADD_FAILURE() << "cannot write " << pemPath;
        if (f) std::fclose(f);
    }
    // Frees the key and the certificate through raw pointers, so pass this struct by reference: a
    // copy would free both a second time.
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

class SecureServer {
public:
    SecureServer(TestCertificate& certificate, const std::string& plainOk)
        : server_(certificate.cert, certificate.key) {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure", "text/plain");
        });
        server_.Get("/to-https",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        // plainOk is captured by value because the handler runs long after the constructor's
        // argument may be gone.
        server_.Get("/to-http", [plainOk](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(plainOk);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~SecureServer() {
        server_.stop();
        thread_.join();
    }
    // The scheme can be given so that a test may spell it in capitals.
    std::string url(const std::string& path, const char* scheme = "https") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::SSLServer server_;
    std::thread thread_;
    int port_ = 0;
};

// A request that starts on https never follows a redirect to plain http:
// the request fails and its body is not handed over. http may go to https.
TEST_F(HttpTest, HttpsNeverRedirectsToHttp) {
    TempDir dir;
    TestCertificate certificate(dir);
    // Declared after the certificate, so it is destroyed first and its server has stopped before
    // the key is freed.
    SecureServer secure(certificate, server_.url("/ok"));
    httplib::Server upgrade;
    upgrade.Get("/to-https", [&secure](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(secure.url("/ok"));
    });
    const int upgradePort = upgrade.bind_to_any_port("127.0.0.1");
    std::thread upgradeThread([&upgrade] { upgrade.listen_after_bind(); });

    // Must come before the first https request, since nothing else makes the client accept a
    // self-signed certificate.
    HttpClient::getInstance()->setCaFileForTests(certificate.pemPath);
    struct Case {
        std::string url;
        bool succeed;
        std::string body;
        long code;
    };
    // Each refused redirect keeps its 302 and an empty body. The row with HTTPS in capitals checks
    // that the rule does not depend on how the scheme is written.
    const std::vector<Case> cases = {
        {secure.url("/ok"), true, "secure", 200},
        {secure.url("/to-https"), true, "secure", 200},
        {secure.url("/to-http"), false, "", 302},
        {secure.url("/to-http", "HTTPS"), false, "", 302},
        {"http://127.0.0.1:" + std::to_string(upgradePort) + "/to-https", true, "secure", 200},
        {server_.url("/redirect"), true, "hello", 200},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto r = get(c.url);
        settle();
        ASSERT_EQ(r->calls, 1) << c.url;
        EXPECT_EQ(r->succeed, c.succeed) << c.url << ": " << r->error;
        EXPECT_EQ(r->body, c.body) << c.url;
        EXPECT_EQ(r->code, c.code) << c.url;
        if (!c.succeed) {
            EXPECT_NE(r->error.find("a redirect away from https is not followed"), std::string::npos)
                << r->error;
            EXPECT_EQ(log.countContaining("HTTP: GET " + c.url + " failed"), 1u);
        }
    }
    EXPECT_EQ(server_.hits(), 1) << "only the plain redirect reached the http server's page";

    // Without the test's certificate trusted, the secure server is refused.
    HttpClient::getInstance()->setCaFileForTests("");
    auto untrusted = get(secure.url("/ok"));
    settle();
    EXPECT_FALSE(untrusted->succeed);
    EXPECT_TRUE(untrusted->body.empty());

    // Closes the client's kept-alive connections, so the servers stop at once.
    HttpClient::destroyInstance();
    // Stopping makes listen_after_bind return, and only then can the join finish. The thread has
    // to be joined before it goes out of scope, or its destructor would end the program.
    upgrade.stop();
    upgradeThread.join();
}

}  // namespace
