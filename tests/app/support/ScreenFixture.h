// Screen test fixture: the app fixture's temporary folders with the sample
// pack's pictures and fonts behind them, the real JVM with a call log per
// test, the console log captured (and kept off stderr), and the director
// driven on the virtual clock.
//
//   launch(kPhone);                  // the real HubApplication, home scene
//   Main* home = findFirst<Main>("Main");
//   tap(Vec2(52, 1251)); step(0.2);   // the menu button on a phone
//   EXPECT_TRUE(logs().contains("navBntCallback"));
//
// A single screen without the launch: showInNewScene(layer) after
// useDesignSize(kPhone) (the layouts: Layouts.h).
//
// Other screen tasks: add helpers in a clearly marked block at the end of the
// class, or keep them in your own test files.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogs/IntroduceLayer.h"
#include "HubApplication.h"
#include "app/support/AppFixture.h"
#include "app/support/JavaCallLog.h"
#include "app/support/Layouts.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "jvm/JvmHost.h"

namespace screentest {

using apptest::JavaCall;

// Every node of the subtree, the root first, children in draw order.
inline void collectNodes(engine::Node* node, std::vector<engine::Node*>& out) {
    if (!node) return;
    out.push_back(node);
    for (engine::Node* child : node->getChildren()) collectNodes(child, out);
}

inline std::vector<engine::Node*> allNodes(engine::Node* root) {
    std::vector<engine::Node*> out;
    collectNodes(root, out);
    return out;
}

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
// The file name of a picture's path.
inline std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The world position of a node's anchor point.
inline engine::Vec2 worldAnchor(const engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    const engine::Vec2& a = node->getAnchorPoint();
    return node->convertToWorldSpace(engine::Vec2(s.width * a.x, s.height * a.y));
}

// Java side answers the tests change (java/README.md names them all).
inline const std::vector<const char*>& javaAnswerProperties() {
    static const std::vector<const char*> names = {"androidVersion",     "statusBarHeightInHome",
                                                   "bottomStatusHeight", "deviceType",
                                                   "deviceOn",           "osVersion",
                                                   "throwFrom"};
    return names;
}

class ScreenFixture : public apptest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        useSamplePack();
        if (HasFatalFailure()) return;
        engine::Director::reset();
        engine::Log::setQuiet(true);
        logs_ = std::make_unique<engine::LogCapture>();

        ASSERT_TRUE(desktop::JvmHost::start()) << "the JVM does not start";
        for (const char* name : javaAnswerProperties()) desktop::JvmHost::clearSystemProperty(name);
        callLog_ = writableDir() + "calls.jsonl";
        ASSERT_TRUE(desktop::JvmHost::setSystemProperty("callLog", callLog_));
    }

    void TearDown() override {
        app_.reset();
        engine::Director::reset();
        engine::HttpClient::destroyInstance();
        desktop::JvmHost::clearSystemProperty("callLog");
        for (const char* name : javaAnswerProperties()) desktop::JvmHost::clearSystemProperty(name);
        logs_.reset();
        engine::Log::setQuiet(false);
        AppFixture::TearDown();
    }

    // --- folders and configuration --------------------------------------

    // The sample pack's pictures, sounds and fonts (hard-linked, not copied:
    // the app refuses symbolic links out of its pack) and its content file,
    // with the app fixture's property list (isDebug "1").
    void useSamplePack() {
        namespace fs = std::filesystem;
        const fs::path pack(STORYHUB_ASSETS_DIR);
        ASSERT_TRUE(fs::exists(pack / "kiv/res")) << "no sample pack at " << pack;
        const fs::path root(assetDir());
        std::error_code ec;
        fs::remove_all(root / "kiv/res", ec);
        ASSERT_FALSE(assets().linkTree("kiv/res", (pack / "kiv/res").string()).empty());
        ASSERT_FALSE(assets().linkTree("fonts", (pack / "fonts").string()).empty());
        writeContentFile(apptest::readFile((pack / "kiv/Source.json").string()));
        FileManagement::resetForTests();
    }

    // A value of the desktop Java side (e.g. "androidVersion" "0").
    void answer(const std::string& property, const std::string& value) {
        ASSERT_TRUE(desktop::JvmHost::setSystemProperty(property, value));
    }
    // The Java side's answers of a layout (its status bar, if it has one).
    void answerLayout(const Layout& layout) {
        if (!layout.statusBar) return;
        answer("androidVersion", kStatusBarAndroidVersion);
        answer("statusBarHeightInHome", kStatusBarHeight);
    }

    // --- launching ------------------------------------------------------

    // Launches the real app the way hub does: the host's view of the window
    // size first, then the application's launch. Returns its result.
    bool launch(const engine::Size& window = kPhoneWindow) {
        app_ = std::make_unique<HubApplication>();
        const int status = app_->run([&](const engine::GLContextAttrs&) {
            engine::Director::getInstance()->setOpenGLView(engine::GLView::create("test", window));
            return true;
        });
        return status == 0;
    }
    // The same in a layout of the table, with its Java answers.
    bool launch(const Layout& layout) {
        answerLayout(layout);
        if (::testing::Test::HasFatalFailure()) return false;
        return launch(layout.window);
    }
    HubApplication* app() const { return app_.get(); }

    // For single-screen tests: a view with this design size and the UI folder
    // of that layout, without launching the app.
    void useDesignSize(const engine::Size& design, const std::string& uiFolder) {
        engine::GLView* view = engine::GLView::create("test", design);
        view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::EXACT_FIT);
        engine::Director::getInstance()->setOpenGLView(view);
        ManagementCenter::GetInstance()->setUiPath(uiFolder);
    }

    void useDesignSize(const Layout& layout) { useDesignSize(layout.design, layout.uiFolder); }

    // Runs a new scene holding node (a layer built by the test).
    engine::Scene* showInNewScene(engine::Node* node, int z = 0) {
        engine::Scene* scene = engine::Scene::create();
        if (node) scene->addChild(node, z);
        engine::Director::getInstance()->runWithScene(scene);
        return scene;
    }

    engine::Scene* scene() const { return engine::Director::getInstance()->getRunningScene(); }
    engine::Size winSize() const { return engine::Director::getInstance()->getWinSize(); }

    // --- time and input (virtual clock, 1/60 s frames) --------------------

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(1.0 / 60.0);
    }
    // Whole frames covering the time (rounded to the nearest frame).
    void step(double seconds) { frames(static_cast<int>(std::lround(seconds * 60.0))); }

    void press(const engine::Vec2& p) {
        engine::Director::getInstance()->queueTouchBegan(p);
        frames(1);
    }
    void move(const engine::Vec2& p) {
        engine::Director::getInstance()->queueTouchMoved(p);
        frames(1);
    }
    void release(const engine::Vec2& p) {
        engine::Director::getInstance()->queueTouchEnded(p);
        frames(1);
    }
    // Press and release at one point, one frame apart.
    void tap(const engine::Vec2& p) {
        press(p);
        release(p);
    }
    // Taps the middle of a node (a menu item, a sprite) in world points.
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->getWorldBoundingBox();
        tap(engine::Vec2(box.getMidX(), box.getMidY()));
    }
    void key(engine::KeyCode code) {
        engine::Director::getInstance()->queueKeyPressed(code);
        engine::Director::getInstance()->queueKeyReleased(code);
        frames(1);
    }

    // --- finding nodes in the running scene -------------------------------

    std::vector<engine::Node*> nodesWhere(const std::function<bool(engine::Node*)>& pred,
                                          engine::Node* root = nullptr) const {
        std::vector<engine::Node*> out;
        for (engine::Node* n : allNodes(root ? root : scene()))
            if (pred(n)) out.push_back(n);
        return out;
    }
    std::vector<engine::Node*> byClass(const std::string& cls, engine::Node* root = nullptr) const {
        return nodesWhere([&](engine::Node* n) { return n->getClassName() == cls; }, root);
    }
    // Nodes showing a picture whose path ends with "/" + file (or is file).
    std::vector<engine::Node*> byPicture(const std::string& file, engine::Node* root = nullptr) const {
        return nodesWhere(
            [&](engine::Node* n) {
                const std::string pic = n->getDescriptionPicture();
                return pic == file ||
                       (pic.size() > file.size() &&
                        pic.compare(pic.size() - file.size() - 1, std::string::npos, "/" + file) == 0);
            },
            root);
    }
    // The topmost shown menu item whose normal image is the picture, or null.
    engine::Node* shownItem(const std::string& file) const {
        engine::Node* found = nullptr;
        for (engine::Node* n : byPicture(file))
            if (dynamic_cast<engine::MenuItem*>(n) && n->isShown()) found = n;
        return found;
    }
    std::vector<engine::Node*> byText(const std::string& text, engine::Node* root = nullptr) const {
        return nodesWhere(
            [&](engine::Node* n) {
                std::string t;
                return n->getDescriptionText(t) && t == text;
            },
            root);
    }
    // The only node of class T (by class name) in the running scene, or null.
    template <class T>
    T* findFirst(const std::string& cls, engine::Node* root = nullptr) const {
        std::vector<engine::Node*> found = byClass(cls, root);
        return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
    }

    // --- what the app did -----------------------------------------------

    engine::LogCapture& logs() { return *logs_; }
    // Sound effects requested since the test began (file names, in order).
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& r : engine::AudioEngine::requests()) {
            const size_t slash = r.path.rfind('/');
            out.push_back(slash == std::string::npos ? r.path : r.path.substr(slash + 1));
        }
        return out;
    }

    // Every Java call since the test began, in order.
    std::vector<JavaCall> calls() const { return apptest::parseJavaCallLog(apptest::readFile(callLog_)); }
    // Names of the methods called on one Java class, in order.
    std::vector<std::string> methodsCalled(const std::string& cls) const {
        std::vector<std::string> out;
        for (const JavaCall& c : calls())
            if (c.cls == cls) out.push_back(c.method);
        return out;
    }

    std::string debugFireLog() const { return readWritable("kiv/DebugInfoFire"); }

    // --- a story page, opened as a user opens it --------------------------

    // The first node in draw order showing the first story's cover (Moonlit
    // Vows in the sample pack), or null with a failure.
    engine::Node* firstStoryCover() const {
        const std::vector<engine::Node*> covers = byPicture("moonvows_cover.png");
        EXPECT_FALSE(covers.empty()) << "no cover of the first story in the running scene";
        return covers.empty() ? nullptr : covers.front();
    }
    // Taps the cover and lets the story page slide in (0.5 s): the page it
    // opened, or null with a failure.
    IntroduceLayer* openStory(const engine::Node* cover) {
        if (!cover) {
            ADD_FAILURE() << "no cover to open a story from";
            return nullptr;
        }
        const size_t before = byClass("IntroduceLayer").size();
        tapNode(cover);
        step(0.5);
        const std::vector<engine::Node*> pages = byClass("IntroduceLayer");
        EXPECT_EQ(pages.size(), before + 1) << "the tap opened no story page";
        return pages.size() == before + 1 ? dynamic_cast<IntroduceLayer*>(pages.back()) : nullptr;
    }
    IntroduceLayer* openFirstStory() { return openStory(firstStoryCover()); }
    // Taps the topmost shown menu item with this picture; false with a
    // failure when none is shown.
    bool tapShown(const std::string& file) {
        engine::Node* item = shownItem(file);
        EXPECT_NE(item, nullptr) << "no menu item showing " << file;
        if (!item) return false;
        tapNode(item);
        return true;
    }

private:
    std::unique_ptr<HubApplication> app_;
    std::unique_ptr<engine::LogCapture> logs_;
    std::string callLog_;
};

}  // namespace screentest
