// ENGINE_CHECK and the misuse guards of the test fixtures.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Check.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "support/EngineTest.h"
#include "support/MisuseGuard.h"

using namespace engine;

namespace {

// Restores the build's own choice after a test changed it.
class FatalMode {
public:
    // The member initializer runs before the body, so saved_ holds the earlier mode by the time
    // the new one is set. Nested instances unwind in reverse order and each puts back what it
    // found.
    explicit FatalMode(bool fatal) : saved_(isMisuseFatal()) { setMisuseFatal(fatal); }
    ~FatalMode() { setMisuseFatal(saved_); }

private:
    bool saved_;
};

// Shared by the whole process, so a test zeroes it before counting. It shows whether ENGINE_CHECK
// evaluated its format arguments.
int g_formatted = 0;
const char* counted(const char* s) {
    ++g_formatted;
    return s;
}

}  // namespace

TEST(Check, IsTheConditionAndLogsTheLineOnlyWhenItFails) {
    // With fatal reports on, the failing check below would abort the test program instead of
    // logging.
    FatalMode logged(false);
    LogCapture log;
    g_formatted = 0;
    EXPECT_TRUE(ENGINE_CHECK(1 + 1 == 2, "NODE: %s", counted("never")));
    EXPECT_EQ(g_formatted, 0) << "the values are only evaluated for a report";
    EXPECT_TRUE(log.lines().empty());

    // Compared as a difference, because reports made by earlier tests may already be in the count.
    const unsigned long before = misuseReportCount();
    EXPECT_FALSE(ENGINE_CHECK(false, "NODE: %s of %d", counted("one"), 2));
    EXPECT_EQ(g_formatted, 1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"NODE: one of 2"});
    EXPECT_EQ(misuseReportCount(), before + 1);
}

TEST(Check, MisuseLinesAreKnownByTheirTag) {
    // The tag must open the line in upper case and be followed by a colon and a space. SETTINGS
    // and TEXTURE have that form and still give false, so the set of tags matters as well as the
    // shape.
    const struct {
        const char* line;
        bool misuse;
    } cases[] = {
        {"NODE: addChild with a null child on Node ignored", true},
        {"ACTION: RepeatForever of a null action", true},
        {"MENU: the normal image already has a parent; ignored", true},
        {"EVENT: listener already registered; ignored", true},
        {"DIRECTOR: runWithScene with a null scene ignored", true},
        {"SCHEDULER: timer \"k\" without a callback ignored", true},
        {"SCROLLVIEW: the container already has a parent; ignored", true},
        {"SETTINGS: cannot save x", false},
        {"TEXTURE: cannot decode y", false},
        {"NODE:no space", false},
        {" NODE: indented", false},
        {"node: lower case", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isMisuseLine(c.line), c.misuse) << c.line;
}

TEST(CheckDeathTest, AFatalReportAbortsWithTheLineAndThePlace) {
    Node* node = Node::create();
    // The test's own reference, given back in the last line, keeps the node valid through both
    // halves.
    node->retain();
    // The statement runs in a child process, so the fatal mode set there never reaches this one
    // and needs no FatalMode. The pattern leaves the line number open so that edits to Node.cpp do
    // not break it.
    EXPECT_DEATH(
        {
            setMisuseFatal(true);
            node->addChild(nullptr);
        },
        "engine misuse at Node.cpp:[0-9]+: NODE: addChild with a null child on Node ignored; pass a node");
    // Expected on purpose: logged, not fatal.
    {
        FatalMode fatal(true);
        LogCapture log;
        // An expected scope wins over the fatal mode: the same call that aborted above is only
        // counted and logged here.
        ExpectMisuse misuse;
        node->addChild(nullptr);
        EXPECT_EQ(misuse.count(), 1u);
        EXPECT_EQ(log.count("NODE: addChild with a null child on Node ignored; pass a node (a create() that "
                            "failed returned null)"),
                  1u);
    }
    node->release();
}

TEST(MisuseLogGuard, FailsOnMisuseLinesOutsideExpectedScopes) {
    FatalMode logged(false);
    MisuseLogGuard guard;
    log("SETTINGS: not a misuse");
    {
        // The scope covers one call, and what is reported inside it must not show up in
        // guard.unexpected().
        ExpectMisuse misuse;
        Node::create()->addChild(nullptr);
    }
    EXPECT_TRUE(guard.unexpected().empty());
    ENGINE_CHECK(false, "ACTION: an unexpected one");
    EXPECT_EQ(guard.unexpected(), std::vector<std::string>{"ACTION: an unexpected one"});
    // The macro catches the failure that verify() raises and passes only if its text contains the
    // given line.
    EXPECT_NONFATAL_FAILURE(guard.verify(), "ACTION: an unexpected one");
}

TEST(MisuseLogGuard, AnExpectedMisuseThatDoesNotHappenFails) {
    // The inner braces end the scope inside the macro, so the failure is raised while it is being
    // caught.
    EXPECT_NONFATAL_FAILURE({ ExpectMisuse nothing; }, "no engine misuse was reported");
}

// The engine fixture's own guard: a misuse the test did not expect fails it.
class UnexpectedMisuse : public EngineTest {
protected:
    // Passes only when the base teardown fails with this text, so every test on this fixture has
    // to cause that misuse.
    void TearDown() override {
        FatalMode logged(false);
        EXPECT_NONFATAL_FAILURE(EngineTest::TearDown(), "EVENT: listener registration");
    }
};

TEST_F(UnexpectedMisuse, FailsTheEngineFixture) {
    // This one ends with the test body, which is why TearDown sets the mode again for itself.
    FatalMode logged(false);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(nullptr, scene());
}
