// The HTTP client and the web view against a local server on 127.0.0.1.
// Debian builds cpp-httplib as a library with these features; the header
// must see the same switches.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
#include <netinet/in.h>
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
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A port nothing listens on: bound once, then closed.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

class LocalServer {
public:
    LocalServer() {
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
            cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
            res.set_content("late", "text/plain");
        });
        server_.Get("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        // Endless chunked body: shows that the client stops reading at the cap.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'y');
                if (sent_ > (256u << 20) || !sink.write(chunk.data(), chunk.size())) return false;
                sent_ += chunk.size();
                return true;
            });
        });
        server_.Get("/redirect",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/hostname");
        });
        server_.Get("/loop",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LocalServer() {
        {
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
    bool released_ = false;
};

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
        liveBefore_ = Ref::liveCount();
        EngineTest::SetUp();
        mainThread_ = std::this_thread::get_id();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        EngineTest::TearDown();
        EXPECT_EQ(Ref::liveCount(), liveBefore_) << "requests or responses leaked";
    }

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
            result->body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            result->tag = response->getHttpRequest()->getTag();
        });
        HttpClient::getInstance()->send(request);
        request->release();
        return result;
    }

    // Lets the worker finish, then runs the frame that delivers.
    void settle() {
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
    EXPECT_EQ(HttpClient::getInstance()->inFlight(), 0u);
    EXPECT_EQ(r->calls, 0) << "delivered before a frame ran";
    frames(1);
    EXPECT_EQ(r->calls, 1);
    EXPECT_TRUE(r->onMainThread);
    EXPECT_TRUE(r->succeed);
    EXPECT_EQ(r->code, 200);
    EXPECT_EQ(r->body, "hello");
    EXPECT_EQ(r->tag, "rating");
    frames(3);
    EXPECT_EQ(r->calls, 1);
}

TEST_F(HttpTest, StatusAndTransportFailures) {
    struct Case {
        std::string url;
        bool succeed;
        long code;  // 0: any negative curl code
        std::string body;
        std::string errorPart;
    };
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
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << r->error;
        EXPECT_EQ(log.countContaining("HTTP: "), c.succeed ? 0u : 1u) << c.url;
    }
}

TEST_F(HttpTest, AStalledServerTimesOut) {
    HttpClient::getInstance()->setTimeoutForConnect(1);
    HttpClient::getInstance()->setTimeoutForRead(1);
    auto r = get(server_.url("/stall"));
    settle();
    ASSERT_EQ(r->calls, 1);
    EXPECT_FALSE(r->succeed);
    EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
    EXPECT_TRUE(r->body.empty());
}

TEST_F(HttpTest, ABodyOverTheCapFailsAndIsDropped) {
    HttpClient* client = HttpClient::getInstance();
    EXPECT_EQ(client->getMaxBodyBytes(), 4u << 20);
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
    request->setResponseCallback([this, second, next](HttpClient*, HttpResponse*) { *second = *get(next); });
    HttpClient::getInstance()->send(request);
    request->release();
    settle();
    settle();
    EXPECT_EQ(server_.hits(), 2);
}

// --- web view -----------------------------------------------------------

struct Reports {
    std::vector<std::string> events;  // "start:<url>", "finish:<url>", "fail:<url>"
    bool allStartsOnMain = true;
};

class WebViewTest : public HttpTest {
protected:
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
        EXPECT_EQ(reports->events, std::vector<std::string>{"start:" + c.url});
        EXPECT_TRUE(view->isLoading());
        settle();
        EXPECT_EQ(reports->events, (std::vector<std::string>{"start:" + c.url, c.outcome + ":" + c.url}));
        EXPECT_FALSE(view->isLoading());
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
    ASSERT_EQ(reports->events.size(), 3u);
    EXPECT_EQ(reports->events.back(), "finish:" + server_.url("/ok"));

    view->loadURL(server_.url("/ok"));
    frames(1);
    view->stopLoading();
    settle();
    EXPECT_EQ(reports->events.size(), 4u);  // its start only
}

}  // namespace
