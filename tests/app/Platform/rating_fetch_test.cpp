// The store rating fetch against a local HTTP server, through the engine's
// HTTP client, into the rating cache.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/NetworkTool.h"
#include "app/Platform/JavaFixture.h"
#include "app/Platform/StorePage.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"

namespace {

// What the server answers for one app id.
struct Page {
    int status = 200;
    std::string body;
};

// Serves the app-details page per id on 127.0.0.1 and records each query.
class StoreServer {
public:
    // The handler is registered and the port bound before the thread starts, so port() is valid as
    // soon as the constructor returns.
    StoreServer() {
        server_.Get("/store/apps/details", [this](const httplib::Request& req, httplib::Response& res) {
            // Runs on the server's threads while the test thread may be in page() or queries(), so
            // all three take the same lock.
            std::lock_guard<std::mutex> lock(mutex_);
            // httplib hands over the decoded value. An unescaped "&" in the id would end the
            // parameter here: 10&01 would arrive as 10.
            const std::string id = req.get_param_value("id");
            // Recorded before the lookup, so requests for unknown ids show up as well.
            queries_.push_back(req.path + "?id=" + id);
            auto it = pages_.find(id);
            if (it == pages_.end()) {
                res.status = 404;
                res.set_content("no such app", "text/plain");
                return;
            }
            res.status = it->second.status;
            res.set_content(it->second.body, "text/html");
        });
        // The system picks a free port, which keeps test runs on one machine from colliding.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a loop that is already running.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StoreServer() {
        // stop() has to come first, or join() would wait forever on the listening loop. Joining
        // here, before the members are destroyed, also means that no handler can touch a dead
        // mutex or map.
        server_.stop();
        thread_.join();
    }
    int port() const { return port_; }
    // Replaces an earlier page of the same id, so a test can change the answer between two
    // fetches.
    void page(const std::string& id, int status, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        pages_[id] = Page{status, body};
    }
    std::vector<std::string> queries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::map<std::string, Page> pages_;
    std::vector<std::string> queries_;
};

// A port on 127.0.0.1 that was free a moment ago and that nothing listens on.
int unusedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Zeroed, so the port is 0 and bind() chooses one; getsockname() then tells which. The result
    // is -1 if any step fails.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // The socket was bound but never listened, so a connection to the port is refused rather than
    // left waiting.
    close(fd);
    return port;
}

// A fetch has two halves: the HTTP client loads the page in the background, and a later Director
// frame parses it and files the result. Tests start fetches with getRate(), call completeFetches()
// and then look at the cache.
class RatingFetchTest : public platformtest::JavaFixture {
protected:
    void SetUp() override {
        JavaFixture::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be checked
        // for here.
        if (HasFatalFailure()) return;
        ASSERT_GT(server_.port(), 0);
        // Points the fetch at the local server; this must happen before the first getRate().
        configure({{"StoreHost", "127.0.0.1:" + std::to_string(server_.port())}});
        // The local server speaks plain HTTP; the store itself is fetched over https.
        NetworkTool::setSchemeForTests("http");
    }

    // Lets the client finish, then runs the frame that delivers completions.
    void completeFetches() {
        ASSERT_TRUE(engine::HttpClient::getInstance()->waitForIdle(10.0));
        // One frame is enough for every fetch that has finished by then, as the tests with several
        // requests rely on.
        engine::Director::getInstance()->step(1.0 / 60);
    }

    // The entry has the form value#count, such as 4.53#1234, and is empty if nothing was stored.
    std::string cached(const std::string& appid) { return StorageCenter::GetInstance()->getRateData(appid); }

    // googletest builds a new fixture for each test, so pages and recorded queries start out
    // empty.
    StoreServer server_;
};

}  // namespace

// Splits completeFetches() into its two steps to look at the cache between them.
TEST_F(RatingFetchTest, PageRatingGoesIntoTheCache) {
    server_.page("1002", 200, storePage("4.5324", "1234"));
    engine::LogCapture log;
    NetworkTool::GetInstance()->getRate("1002");
    EXPECT_EQ(NetworkTool::GetInstance()->getRateAppid(), "1002");
    ASSERT_TRUE(engine::HttpClient::getInstance()->waitForIdle(10.0));
    // Nothing happens off the main thread: the result waits for the next frame.
    EXPECT_EQ(cached("1002"), "");
    engine::Director::getInstance()->step(1.0 / 60);

    EXPECT_EQ(cached("1002"), "4.53#1234");
    EXPECT_EQ(NetworkTool::GetInstance()->getRateValue(), "4.53");
    EXPECT_EQ(NetworkTool::GetInstance()->getRateCount(), "1234");
    EXPECT_EQ(server_.queries(), std::vector<std::string>{"/store/apps/details?id=1002"});
    EXPECT_TRUE(log.contains("response code: 200"));
    EXPECT_TRUE(log.contains("Http Test, dump data:"));
    EXPECT_TRUE(log.contains("tempStr==========" + storePage("4.5324", "1234")));
    EXPECT_EQ(log.countContaining(" completed"), 0u);  // the request has no tag
}

TEST_F(RatingFetchTest, ShortRatingAndEmptyCount) {
    server_.page("1001", 200, storePage("4.5", "1234"));
    server_.page("1003", 200, storePage("3.8750", ""));
    NetworkTool::GetInstance()->getRate("1001");
    completeFetches();
    NetworkTool::GetInstance()->getRate("1003");
    completeFetches();
    // The closing quote comes along; the story page reads 4.5 from it.
    EXPECT_EQ(cached("1001"), "4.5\"#1234");
    // Filed as value and "#": the story page treats it as missing.
    EXPECT_EQ(cached("1003"), "3.87#");
}

TEST_F(RatingFetchTest, FailedFetchesKeepThePreviousEntry) {
    StorageCenter::GetInstance()->setRateData("4.0#8", "1001");
    // A page that would parse to 4.99#5555. The old entry can survive only if the status is
    // respected, not because the body is unusable.
    const std::string good = storePage("4.9999", "5555");

    // Log lines that must appear and log lines that must not, each compared as a whole line.
    struct FailCase {
        const char* name;
        int status;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    };
    const std::vector<FailCase> cases = {
        // 500 is rejected before the success flag is looked at.
        {"status 500", 500, {"response code: 500", "HTTP Status Error!"}, {"response failed"}},
        {"status 404", 404, {"response code: 404", "response failed"}, {"HTTP Status Error!"}},
        {"status 503", 503, {"response code: 503", "response failed"}, {}},
    };
    for (const FailCase& c : cases) {
        server_.page("1001", c.status, good);
        engine::LogCapture log;
        NetworkTool::GetInstance()->getRate("1001");
        completeFetches();
        EXPECT_EQ(cached("1001"), "4.0#8") << c.name;
        for (const std::string& line : c.lines) EXPECT_TRUE(log.contains(line)) << c.name << ": " << line;
        for (const std::string& line : c.absent) EXPECT_FALSE(log.contains(line)) << c.name << ": " << line;
        // The page text is not even dumped, so the fetch ended before parsing.
        EXPECT_EQ(log.countContaining("tempStr=========="), 0u) << c.name;
    }
}

TEST_F(RatingFetchTest, ConnectionRefused) {
    const int closedPort = unusedPort();
    ASSERT_GT(closedPort, 0);
    // Overrides the address from SetUp(); the local server keeps running but is not asked.
    configure({{"StoreHost", "127.0.0.1:" + std::to_string(closedPort)}});
    StorageCenter::GetInstance()->setRateData("4.0#8", "1001");
    engine::LogCapture log;
    NetworkTool::GetInstance()->getRate("1001");
    completeFetches();
    EXPECT_TRUE(log.contains("response failed"));
    // countContaining() looks for part of a line, contains() for a whole one. Together they demand
    // a line that goes on after the prefix.
    EXPECT_EQ(log.countContaining("error buffer: "), 1u);
    EXPECT_FALSE(log.contains("error buffer: ")) << "the error text should name the failure";
    EXPECT_EQ(cached("1001"), "4.0#8");
}

TEST_F(RatingFetchTest, PageWithoutTheRatingStoresNothing) {
    StorageCenter::GetInstance()->setRateData("4.0#8", "1001");
    server_.page("1001", 200, "<html><body>This app is not available.</body></html>");
    // The rating is there but the count is missing, and half a result must not be stored: 1002
    // stays empty.
    server_.page("1002", 200, "<meta content=\"4.5324\" itemprop=\"ratingValue\">");
    engine::LogCapture log;
    NetworkTool::GetInstance()->getRate("1001");
    completeFetches();
    NetworkTool::GetInstance()->getRate("1002");
    completeFetches();
    EXPECT_EQ(cached("1001"), "4.0#8");
    EXPECT_EQ(cached("1002"), "");
    EXPECT_EQ(log.countContaining("NetworkTool: "), 2u);
}

// The cache is one string in which ";" ends each story's entry, so a ";" inside a value would
// shift all later stories by one.
TEST_F(RatingFetchTest, RatingWithSemicolonIsNeverStored) {
    server_.page("1001", 200, storePage("4;53", "1234"));
    // "12;4" is exactly four characters, so the cut keeps its ";" and only the check before
    // storing can stop it.
    server_.page("1002", 200, storePage("4.50", "12;4"));
    server_.page("1003", 200, storePage("4.25", "77"));
    engine::LogCapture log;
    NetworkTool::GetInstance()->getRate("1001");
    NetworkTool::GetInstance()->getRate("1002");
    NetworkTool::GetInstance()->getRate("1003");
    completeFetches();
    EXPECT_EQ(cached("1001"), "");
    EXPECT_EQ(cached("1002"), "");
    // The other stories' entries are where they belong.
    EXPECT_EQ(cached("1003"), "4.25#77\" ");
    EXPECT_EQ(log.countContaining("contains ';', not stored"), 2u);
    const std::string stored = engine::UserDefault::getInstance()->getStringForKey("storage_rate");
    // One slot per story, in the order 1001, 1002, 1003: two empty ones, then the third in its
    // place.
    EXPECT_EQ(stored, ";;4.25#77\" ;");
}

TEST_F(RatingFetchTest, PageOverTheBodyCapIsAFailedRequest) {
    StorageCenter::GetInstance()->setRateData("4.0#8", "1001");
    // The padding stands behind the markup, so the page would parse well and only its size can
    // make the request fail.
    const std::string page = storePage("4.9999", "5555") + std::string(4096, ' ');
    server_.page("1001", 200, page);
    engine::HttpClient::getInstance()->setMaxBodyBytes(1024);
    engine::LogCapture log;
    NetworkTool::GetInstance()->getRate("1001");
    completeFetches();
    EXPECT_TRUE(log.contains("response failed"));
    EXPECT_EQ(log.countContaining("tempStr=========="), 0u);
    EXPECT_EQ(cached("1001"), "4.0#8");

    // The same page within the cap is parsed.
    engine::HttpClient::getInstance()->setMaxBodyBytes(page.size() + 16);
    NetworkTool::GetInstance()->getRate("1001");
    completeFetches();
    // 4.9999 is cut, not rounded, hence 4.99.
    EXPECT_EQ(cached("1001"), "4.99#5555");
}

// Both requests are under way before either is filed. getRateAppid() knows only the last id, so
// each result has to be filed by the id of its own request, or 1001 would end up under 1002.
TEST_F(RatingFetchTest, OverlappingFetchesFileEachPageUnderItsOwnId) {
    server_.page("1001", 200, storePage("4.1111", "1111"));
    server_.page("1002", 200, storePage("3.2222", "2222"));
    NetworkTool::GetInstance()->getRate("1001");
    NetworkTool::GetInstance()->getRate("1002");
    // The last id given, as before.
    EXPECT_EQ(NetworkTool::GetInstance()->getRateAppid(), "1002");
    completeFetches();
    EXPECT_EQ(cached("1001"), "4.11#1111");
    EXPECT_EQ(cached("1002"), "3.22#2222");
    EXPECT_EQ(NetworkTool::GetInstance()->getRateAppid(), "1002");
}

TEST_F(RatingFetchTest, IdIsEscapedInTheQuery) {
    server_.page("10&01", 200, storePage("4.5324", "1234"));
    NetworkTool::GetInstance()->getRate("10&01");
    completeFetches();
    // The server sees one id, not an extra parameter.
    EXPECT_EQ(server_.queries(), std::vector<std::string>{"/store/apps/details?id=10&01"});
}

// requestData() gets a whole address and no separate id, so the earlier getRate("1003") decides
// where the result is filed.
TEST_F(RatingFetchTest, RequestDataFilesUnderTheLastId) {
    server_.page("1003", 200, storePage("2.5000", "9090"));
    NetworkTool::GetInstance()->getRate("1003");
    completeFetches();
    const std::string address =
        "http://127.0.0.1:" + std::to_string(server_.port()) + "/store/apps/details?id=1003";
    server_.page("1003", 200, storePage("2.7500", "9191"));
    NetworkTool::GetInstance()->requestData(address);
    completeFetches();
    EXPECT_EQ(cached("1003"), "2.75#9191");
}
