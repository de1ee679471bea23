// Helpers of the share sheet, side menu and web page view tests: a scene in
// either layout, a story page opened in place, the Java calls since a mark,
// a local HTTP server for the privacy page, and stepping that waits for the
// HTTP worker between frames.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Config/FileManagement.h"
#include "Debug/DebugMessage.h"
#include "Dialogs/IntroduceLayer.h"
#include "Storage/StorageCenter.h"
#include "app/support/ScreenFixture.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "support/Printers.h"

namespace sidetest {

struct Layout {
    const char* name;
    engine::Size design;
    const char* uiFolder;
    bool pad;
};
inline std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << l.name; }
const Layout kPhone{"phone", screentest::kPhoneDesign, "ui/", false};
const Layout kTablet{"tablet", screentest::kTabletDesign, "ui_pad/", true};

// The store-page link of the fixture's configuration (default store host).
const char* const kStoreLink = "http://play.google.com/store/apps/details?id=com.morvel.storyhub";
const char* const kBundleId = "com.morvel.storyhub";

// The privacy page, served on 127.0.0.1. Until `failures` requests have been
// answered with 503, then 200 with a small page.
class PrivacyServer {
public:
    explicit PrivacyServer(int failures = 0) : failures_(failures) {
        // One request per connection: an idle kept-alive connection would hold stop() for seconds.
        server_.set_keep_alive_max_count(1);
        server_.Get("/privacy", [this](const httplib::Request&, httplib::Response& res) {
            const int n = ++hits_;
            if (n <= failures_) {
                res.status = 503;
                res.set_content("busy", "text/plain");
            } else {
                res.set_content("<html><body>Privacy</body></html>", "text/html");
            }
        });
    }
    ~PrivacyServer() { stop(); }

    // On a free port (0 when binding fails), or on the given one.
    int start(int port = 0) {
        if (port == 0) {
            port_ = server_.bind_to_any_port("127.0.0.1");
        } else {
            port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
        }
        if (port_ <= 0) return 0;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only ends a loop that is already running.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    int hits() const { return hits_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/privacy"; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<int> hits_{0};
    int failures_;
    int port_ = 0;
};

// A port on 127.0.0.1 that was free a moment ago and that nothing listens on.
inline int unusedPort() {
    PrivacyServer probe;
    const int port = probe.start();
    probe.stop();
    return port;
}

class SideFixture : public screentest::ScreenFixture {
protected:
    // An empty running scene in this layout, standing in for the home scene,
    // with the debug log file the analytics events write to.
    engine::Scene* showLayout(const Layout& layout) {
        useDesignSize(layout.design, layout.uiFolder);
        prepareDebugLog();
        return showInNewScene(engine::Layer::create());
    }
    void prepareDebugLog() {
        DebugMessage::GetInstance()->createFolder("kiv");
        DebugMessage::GetInstance()->createFile("DebugInfoFire");
    }

    // The sample story with this appid ("1001" is Moonlit Vows).
    AppRecord story(const std::string& appid) {
        for (const AppRecord& r : FileManagement::GetInstance()->getAppSource()) {
            auto it = r.find("appid");
            if (it != r.end() && it->second == appid) return r;
        }
        ADD_FAILURE() << "no story " << appid << " in the catalogue";
        return AppRecord();
    }

    // A story page on the running scene, already slid in, as the grid leaves it.
    IntroduceLayer* openPage(const AppRecord& record) {
        StorageCenter* storage = StorageCenter::GetInstance();
        storage->setCurrentAppData(record);
        storage->setIntroduceLayerOpenStatus(true);
        IntroduceLayer* page = IntroduceLayer::createLayer();
        EXPECT_NE(page, nullptr);
        if (!page) return nullptr;
        scene()->addChild(page, 30);
        frames(1);
        return page;
    }

    // Java calls made since the test began, from index `from` on.
    std::vector<screentest::JavaCall> callsFrom(size_t from) const {
        std::vector<screentest::JavaCall> all = calls();
        if (from >= all.size()) return {};
        return std::vector<screentest::JavaCall>(all.begin() + long(from), all.end());
    }
    // Calls of these AppActivity / GAnalytics methods since index `from`.
    std::vector<screentest::JavaCall> callsOf(const std::set<std::string>& methods, size_t from = 0) const {
        std::vector<screentest::JavaCall> out;
        for (const screentest::JavaCall& c : callsFrom(from))
            if (methods.count(c.method)) out.push_back(c);
        return out;
    }

    // Frames of 1/60 s; after each, waits for the HTTP worker so that a
    // completion always lands in the next frame, however slow the machine.
    void stepWeb(double seconds) {
        const int n = static_cast<int>(seconds * 60.0 + 0.5);
        for (int i = 0; i < n; ++i) {
            frames(1);
            engine::HttpClient::getInstance()->waitForIdle(10.0);
        }
    }

    // The sprites showing this picture, in the running scene or under root.
    std::vector<engine::Sprite*> spritesShowing(const std::string& picture,
                                                engine::Node* root = nullptr) const {
        std::vector<engine::Sprite*> out;
        for (engine::Node* n : byPicture(picture, root))
            if (auto* s = dynamic_cast<engine::Sprite*>(n)) out.push_back(s);
        return out;
    }

    // The label child of parent with this text, or null.
    engine::Label* labelIn(engine::Node* parent, const std::string& text) const {
        for (engine::Node* n : parent->getChildren()) {
            auto* label = dynamic_cast<engine::Label*>(n);
            if (label && label->getString() == text) return label;
        }
        return nullptr;
    }
};

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace sidetest
