// The scene dump of a known scene.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "scene/SceneDump.h"
#include "support/EngineTest.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Builds small scenes by hand, has them written out as JSON and compares the parsed result with
// values worked out beforehand. SetUp() fixes the design size, the window size and one picture of
// known size, which the expected numbers rest on. dump() parses the text for checks by key and
// also keeps it in text_ for checks on how numbers are spelled. The asset root belongs to a shared
// object, so it is saved and put back around each test.
class SceneDumpTest : public EngineTest {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp(), which runs with this design size; the dump is expected to
        // report it.
        design_ = Size(750, 1334);
        EngineTest::SetUp();
        // Differs from the design size, so a dump that mixed up window and design would fail.
        director()->getOpenGLView()->setFrameSize(Size(1080, 1920));
        previousRoot_ = FileUtils::getInstance()->getAssetRoot();
        FileUtils::getInstance()->setAssetRoot(dir_.path());
        dir_.writePng("pics/cover.png", 30, 40);
    }
    void TearDown() override {
        FileUtils::getInstance()->setAssetRoot(previousRoot_);
        EngineTest::TearDown();
    }

    rapidjson::Document dump() {
        rapidjson::Document doc;
        text_ = desktop::sceneDumpJson(director());
        doc.Parse(text_.c_str());
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method must
        // return the document.
        EXPECT_FALSE(doc.HasParseError()) << text_;
        return doc;
    }

    static void expectArray(const rapidjson::Value& v, std::vector<double> expected) {
        ASSERT_TRUE(v.IsArray());
        // A wrong length leaves the helper here, before the loop could index past the end of
        // expected. Only the helper returns; the calling test goes on.
        ASSERT_EQ(v.Size(), expected.size());
        for (rapidjson::SizeType i = 0; i < v.Size(); ++i) EXPECT_NEAR(v[i].GetDouble(), expected[i], 1e-9);
    }

    TempDir dir_;
    std::string previousRoot_;
    std::string text_;
};

TEST_F(SceneDumpTest, KnownSceneGivesKnownNodes) {
    Node* group = Node::create();
    group->setPosition(100, 200);
    group->setScale(2);
    group->setTag(7);
    scene()->addChild(group, 3);
    Sprite* cover = Sprite::create("pics/cover.png");
    ASSERT_NE(cover, nullptr);
    cover->setPosition(10.12345f, 20);
    cover->setOpacity(128);
    group->addChild(cover);
    Node* hidden = Node::create();
    hidden->setVisible(false);
    // Added after the group but with a lower z, so that draw order and order of adding differ.
    scene()->addChild(hidden, -2);
    // Quotes, a line break and a backslash all need escaping in JSON; the text must come back
    // unchanged after parsing.
    Label* label = Label::createWithSystemFont("Say \"hi\"\n\\ok", "", 20);
    ASSERT_NE(label, nullptr);
    hidden->addChild(label);
    step(0.5);

    rapidjson::Document doc = dump();
    EXPECT_NEAR(doc["time"].GetDouble(), 0.5, 1e-9);
    expectArray(doc["window"], {1080, 1920});
    expectArray(doc["design"], {750, 1334});
    const rapidjson::Value& root = doc["root"];
    EXPECT_STREQ(root["class"].GetString(), "Scene");
    EXPECT_TRUE(root["picture"].IsNull());
    EXPECT_TRUE(root["text"].IsNull());
    EXPECT_EQ(root["width"].GetDouble(), 750);
    expectArray(root["box"], {0, 0, 750, 1334});

    // Children in draw order: z -2, then z 3.
    const rapidjson::Value& kids = root["children"];
    ASSERT_EQ(kids.Size(), 2u);
    const rapidjson::Value& h = kids[0];
    EXPECT_STREQ(h["class"].GetString(), "Node");
    EXPECT_EQ(h["z"].GetInt(), -2);
    EXPECT_FALSE(h["visible"].GetBool());
    EXPECT_FALSE(h["shown"].GetBool());
    const rapidjson::Value& l = h["children"][0];
    EXPECT_STREQ(l["class"].GetString(), "Label");
    EXPECT_STREQ(l["text"].GetString(), "Say \"hi\"\n\\ok");
    EXPECT_TRUE(l["visible"].GetBool());
    // The label's own flag is still on, but its parent is hidden: "visible" is the node's own
    // setting, "shown" takes the ancestors into account.
    EXPECT_FALSE(l["shown"].GetBool());

    const rapidjson::Value& g = kids[1];
    EXPECT_EQ(g["tag"].GetInt(), 7);
    EXPECT_EQ(g["z"].GetInt(), 3);
    const rapidjson::Value& s = g["children"][0];
    EXPECT_STREQ(s["class"].GetString(), "Sprite");
    EXPECT_STREQ(s["picture"].GetString(), "pics/cover.png");
    EXPECT_TRUE(s["text"].IsNull());
    // World values: the group doubles and moves the sprite; three decimals.
    EXPECT_DOUBLE_EQ(s["x"].GetDouble(), 120.247);
    EXPECT_DOUBLE_EQ(s["y"].GetDouble(), 240);
    expectArray(s["anchor"], {0.5, 0.5});
    EXPECT_DOUBLE_EQ(s["width"].GetDouble(), 60);
    EXPECT_DOUBLE_EQ(s["height"].GetDouble(), 80);
    // Left, bottom, right, top: the 30 x 40 picture doubled is 60 x 80, centred on the position,
    // so 120.247 - 30 = 90.247 and 240 + 40 = 280.
    expectArray(s["box"], {90.247, 200, 150.247, 280});
    EXPECT_EQ(s["opacity"].GetInt(), 128);
    EXPECT_EQ(s["tag"].GetInt(), -1);
    EXPECT_TRUE(s["children"].IsArray());
    EXPECT_TRUE(s["shown"].GetBool());
    // Parsing would hide the spelling, so the raw text is searched: three decimals at most, and a
    // whole number without a decimal point.
    EXPECT_NE(text_.find("\"x\": 120.247,"), std::string::npos);
    EXPECT_NE(text_.find("\"y\": 240,"), std::string::npos);
}

TEST_F(SceneDumpTest, NoSceneGivesANullRootAndFilesAreWritten) {
    // After the reset there is no running scene, yet the dump must still be valid JSON with its
    // usual keys.
    Director::reset();
    rapidjson::Document doc = dump();
    EXPECT_TRUE(doc["root"].IsNull());
    expectArray(doc["window"], {0, 0});

    std::string error;
    EXPECT_TRUE(desktop::writeSceneDump(director(), dir_.file("d.json"), error)) << error;
    // The missing folder is not created; the write fails and the error carries the path and the
    // system's reason.
    EXPECT_FALSE(desktop::writeSceneDump(director(), dir_.file("nowhere/d.json"), error));
    EXPECT_EQ(error, "cannot write " + dir_.file("nowhere/d.json") + ": No such file or directory");
}

}  // namespace
