// The prompt flows across real launches of hub sharing one writable folder:
// the first rate prompt after a store visit (once in the app's life), the
// second one five launches after "later", and the exit prompt ending hub.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/HubProcess.h"
#include "support/TempDir.h"

namespace {

const char* const kHub = HubProcess::kDefaultHub;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One node of a scene dump.
struct DumpNode {
    std::string cls;
    std::string picture;
    std::string text;
    double box[4] = {0, 0, 0, 0};  // left, bottom, right, top
    bool shown = false;
    std::vector<std::string> path;  // classes of the ancestors, root first
};

void flatten(const rapidjson::Value& v, std::vector<std::string> path, std::vector<DumpNode>& out) {
    if (!v.IsObject()) return;
    DumpNode n;
    n.cls = v["class"].GetString();
    if (v["picture"].IsString()) n.picture = v["picture"].GetString();
    if (v["text"].IsString()) n.text = v["text"].GetString();
    for (int i = 0; i < 4; ++i) n.box[i] = v["box"][i].GetDouble();
    n.shown = v["shown"].GetBool();
    n.path = path;
    out.push_back(n);
    path.push_back(n.cls);
    for (const auto& child : v["children"].GetArray()) flatten(child, path, out);
}

class Dump {
public:
    explicit Dump(const std::string& file) {
        const std::string text = slurp(file);
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        ok_ = !doc.HasParseError() && doc.IsObject() && doc.HasMember("root");
        if (ok_) flatten(doc["root"], {}, nodes_);
    }
    bool ok() const { return ok_; }
    size_t count(const std::string& cls) const {
        size_t n = 0;
        for (const DumpNode& d : nodes_) n += d.cls == cls;
        return n;
    }
    bool hasText(const std::string& text) const {
        for (const DumpNode& d : nodes_)
            if (d.text == text && d.shown) return true;
        return false;
    }
    // The shown node of this class whose picture ends with "/" + file.
    const DumpNode* picture(const std::string& cls, const std::string& file) const {
        for (const DumpNode& d : nodes_) {
            const std::string tail = "/" + file;
            if (d.cls == cls && d.shown && d.picture.size() > tail.size() &&
                d.picture.compare(d.picture.size() - tail.size(), tail.size(), tail) == 0)
                return &d;
        }
        return nullptr;
    }

private:
    bool ok_ = false;
    std::vector<DumpNode> nodes_;
};

// The script taps fixed points; this says which element a point missed.
::testing::AssertionResult inside(const DumpNode* node, double x, double y) {
    if (!node) return ::testing::AssertionFailure() << "the element is not on screen";
    if (x < node->box[0] || x > node->box[2] || y < node->box[1] || y > node->box[3])
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") is outside " << node->picture << " [" << node->box[0] << ", "
               << node->box[1] << ", " << node->box[2] << ", " << node->box[3] << "]";
    return ::testing::AssertionSuccess();
}

struct HubRun {
    int status = -1;
    std::string err;
};

class HubFlows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kHub)) << "no hub program at " << kHub << " (build target hub)";
        ASSERT_FALSE(work_.path().empty());
        ASSERT_FALSE(writable_.path().empty());
    }

    // One launch of hub on the sample pack, phone window, this script; the
    // writable folder is the same for every launch of a test.
    HubRun play(const std::string& script) {
        ++launches_;
        const std::string name = "launch" + std::to_string(launches_);
        work_.writeText(name + ".txt", script);
        const std::vector<std::string> args = {"--no-render",
                                               "--window",
                                               "1080x1920",
                                               "--writable",
                                               writable_.path(),
                                               "--script",
                                               name + ".txt",
                                               "--java-log",
                                               work_.file("calls.jsonl"),
                                               "--log",
                                               work_.file(name + ".log")};
        HubRun r;
        const HubProcess p = HubProcess::run(work_.path(), args, 120, kHub);
        r.status = p.status;
        r.err = p.err;
        return r;
    }

    // A launch whose home raises no prompt in its first 1.5 s, and the "later"
    // counter it leaves.
    void expectLaunchWithoutPrompt(int laterTimes) {
        HubRun r = play("wait 1.5\ndump home.json\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dump("home.json").count("PopupLayer"), 0u);
        EXPECT_EQ(setting("storage_later_times"), laterTimes);
    }

    Dump dump(const std::string& name) const { return Dump(work_.file(name)); }
    bool dumped(const std::string& name) const { return std::filesystem::exists(work_.file(name)); }

    // A persisted integer, as the settings file holds it after the last launch.
    int setting(const std::string& key) const {
        const std::string text = slurp(writable_.file("settings.json"));
        rapidjson::Document doc;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            ADD_FAILURE() << "settings file is not a JSON object: " << text;
            return -1;
        }
        return doc.HasMember(key.c_str()) && doc[key.c_str()].IsInt() ? doc[key.c_str()].GetInt() : 0;
    }

    // "Class.method(arg, ...)" of every Java call of every launch so far.
    std::vector<std::string> javaCalls(const std::string& cls) const {
        std::vector<std::string> out;
        std::istringstream in(slurp(work_.file("calls.jsonl")));
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document doc;
            doc.Parse(line.c_str(), line.size());
            if (doc.HasParseError() || !doc.IsObject()) continue;
            if (cls != doc["class"].GetString()) continue;
            std::string call = std::string(doc["method"].GetString()) + "(";
            bool first = true;
            for (const auto& a : doc["args"].GetArray()) {
                call += (first ? "" : ", ") + std::string(a.IsString() ? a.GetString() : "?");
                first = false;
            }
            out.push_back(call + ")");
        }
        return out;
    }
    std::vector<std::string> analytics() const { return javaCalls("GAnalytics"); }
    std::vector<std::string> storePages() const {
        std::vector<std::string> out;
        for (const std::string& c : javaCalls("AppActivity"))
            if (c.rfind("openRateURl(", 0) == 0) out.push_back(c);
        return out;
    }

    TempDir work_;
    TempDir writable_;
    int launches_ = 0;
};

// Design points of the phone layout (750 x 1334) the scripts tap; each is
// checked against the dump taken just before the tap.
const double kCoverX = 138, kCoverY = 600;  // the first story's cover
const double kGetItX = 375, kGetItY = 230;
const double kYesX = 525, kYesY = 530;  // the prompt's right-hand button
const double kNoX = 225, kNoY = 530;

// Script lines: the prompt's yes or no button tapped and the prompt given
// 0.3 s to go, then the scene dumped to `file`.
std::string answerYes(const std::string& file) { return "tap 525 530\nwait 0.3\ndump " + file + "\n"; }
std::string answerNo(const std::string& file) { return "tap 225 530\nwait 0.3\ndump " + file + "\n"; }

const char* const kOpenAndGetIt =
    "wait 1.5\n"
    "dump home.json\n"
    "tap 138 600\n"
    "wait 0.5\n"
    "dump page.json\n"
    "tap 375 230\n"
    "wait 0.2\n"
    "background\n"
    "wait 2\n"
    "foreground\n"
    "wait 0.3\n"
    "dump back.json\n";

}  // namespace

TEST_F(HubFlows, FirstRatePromptOnceAfterAStoreVisit) {
    HubRun first = play(std::string(kOpenAndGetIt) +
                        "background\n"
                        "wait 1\n"
                        "foreground\n"
                        "wait 0.3\n"
                        "dump again.json\n" +
                        answerYes("answered.json"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(inside(dump("home.json").picture("Sprite", "moonvows_cover.png"), kCoverX, kCoverY));
    Dump page = dump("page.json");
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.count("IntroduceLayer"), 1u);
    EXPECT_TRUE(inside(page.picture("MenuItemImage", "getit_btn.png"), kGetItX, kGetItY));

    // Back from the store: the page has closed and one first rate prompt shows.
    Dump back = dump("back.json");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.count("IntroduceLayer"), 0u);
    EXPECT_EQ(back.count("PopupLayer"), 1u);
    EXPECT_TRUE(back.hasText("RATE US"));
    EXPECT_TRUE(back.hasText("Enjoyed our app? Support us by leaving a review!"));
    // Coming back again raises no second one.
    Dump again = dump("again.json");
    EXPECT_EQ(again.count("PopupLayer"), 1u);
    EXPECT_TRUE(inside(again.picture("MenuItemImage", "yes_btn.png"), kYesX, kYesY));
    EXPECT_EQ(dump("answered.json").count("PopupLayer"), 0u);

    EXPECT_EQ(setting("storage_get_it"), 50);
    EXPECT_EQ(analytics(), (std::vector<std::string>{"select_content(western, MOONVOWS)",
                                                     "StoryGitIt(moonvows_get_it)", "rate_us_popup1_yes()"}));
    EXPECT_EQ(storePages(),
              (std::vector<std::string>{"openRateURl(com.morvel.moonlitvows)", "openRateURl()"}));

    // The next launch: nothing is owed, and a new store visit owes nothing.
    HubRun second = play(kOpenAndGetIt);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(dump("home.json").count("PopupLayer"), 0u);
    Dump back2 = dump("back.json");
    EXPECT_EQ(back2.count("PopupLayer"), 0u);
    EXPECT_EQ(back2.count("IntroduceLayer"), 0u);
    EXPECT_EQ(setting("storage_get_it"), 50);
    EXPECT_EQ(storePages().size(), 3u);
}

TEST_F(HubFlows, SecondRatePromptFiveLaunchesAfterLater) {
    HubRun first = play(kOpenAndGetIt + answerNo("answered.json"));
    ASSERT_EQ(first.status, 0) << first.err;
    Dump back = dump("back.json");
    EXPECT_TRUE(back.hasText("RATE US"));
    EXPECT_TRUE(inside(back.picture("MenuItemImage", "later_btn.png"), kNoX, kNoY));
    EXPECT_EQ(dump("answered.json").count("PopupLayer"), 0u);
    EXPECT_EQ(setting("storage_later_times"), 100);
    EXPECT_EQ(analytics().back(), "rate_us_popup1_later()");

    // Each launch counts one; no prompt until the counter reaches 105.
    for (int launch = 1; launch <= 4; ++launch) {
        SCOPED_TRACE(launch);
        ASSERT_NO_FATAL_FAILURE(expectLaunchWithoutPrompt(100 + launch));
    }

    HubRun fifth = play(
        "wait 0.5\n"
        "dump before.json\n"
        "wait 1\n"
        "dump prompt.json\n" +
        answerYes("answered.json"));
    ASSERT_EQ(fifth.status, 0) << fifth.err;
    EXPECT_EQ(dump("before.json").count("PopupLayer"), 0u);
    Dump prompt = dump("prompt.json");
    EXPECT_EQ(prompt.count("PopupLayer"), 1u);
    EXPECT_TRUE(prompt.hasText("RATE US"));
    EXPECT_TRUE(
        prompt.hasText("Do you want to see more stories? Rate us and share your story ideas in the "
                       "comment. Thank you for your support!"));
    EXPECT_TRUE(inside(prompt.picture("MenuItemImage", "yes_btn.png"), kYesX, kYesY));
    EXPECT_EQ(dump("answered.json").count("PopupLayer"), 0u);
    EXPECT_EQ(setting("storage_later_times"), 0);
    // Raised by the home scene, so its answer is reported.
    EXPECT_EQ(analytics().back(), "rate_us_popup2_yes()");
    EXPECT_EQ(storePages().back(), "openRateURl()");

    ASSERT_NO_FATAL_FAILURE(expectLaunchWithoutPrompt(0));
}

TEST_F(HubFlows, ExitPromptEndsHubWithStatusZero) {
    // "no" keeps the app running: the script goes on to its end.
    HubRun stay = play(
        "wait 1.5\n"
        "key back\n"
        "wait 0.3\n"
        "dump exit.json\n" +
        answerNo("stayed.json"));
    ASSERT_EQ(stay.status, 0) << stay.err;
    Dump exitPrompt = dump("exit.json");
    EXPECT_TRUE(exitPrompt.hasText("EXIT"));
    EXPECT_TRUE(exitPrompt.hasText("Are you sure you want to exit?  "));
    EXPECT_TRUE(inside(exitPrompt.picture("MenuItemImage", "no_btn.png"), kNoX, kNoY));
    EXPECT_TRUE(inside(exitPrompt.picture("MenuItemImage", "yes_btn.png"), kYesX, kYesY));
    EXPECT_EQ(dump("stayed.json").count("PopupLayer"), 0u);

    HubRun leave = play(
        "wait 1.5\n"
        "key back\n"
        "wait 0.3\n"
        "tap 525 530\n"
        "wait 1\n"
        "dump never.json\n");
    EXPECT_EQ(leave.status, 0) << leave.err;
    EXPECT_FALSE(dumped("never.json"));
    EXPECT_NE(slurp(work_.file("launch2.log")).find("the app ended"), std::string::npos);
}
