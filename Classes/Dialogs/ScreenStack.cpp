/*
 * Keeps one process-wide list of open screens, oldest first, and answers from it which screen is
 * on top, covered or allowed to act. Between enter() and leave() an entry's state is changed by
 * slide(), appear(), vanish() and setGoing(); the first three finish through an action or timer
 * that runs on the screen itself. A screen has to enter before its transition starts, and to leave
 * before it is destroyed, because the list holds bare pointers.
 */
#include "Dialogs/ScreenStack.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace {

// The tag of a screen's transition: the next one stops it.
constexpr int kTransitionTag = 0x5C7E;
// The first key's timer ends the opening state, the second's runs the removal. slide() and
// vanish() cancel the first, or it could set a closing screen back to up.
const char* const kAppearKey = "screenStackAppear";
const char* const kGoneKey = "screenStackGone";

std::vector<ScreenStack::Entry>& stack() {
    static std::vector<ScreenStack::Entry> entries;
    return entries;
}

// The result points into the vector, so it is valid only until the next enter(), leave() or
// reset().
ScreenStack::Entry* find(const engine::Node* screen) {
    for (ScreenStack::Entry& e : stack())
        if (e.screen == screen) return &e;
    return nullptr;
}

// Does nothing for an unregistered screen, so a late callback cannot bring an entry back.
void setState(engine::Node* screen, ScreenStack::State state) {
    if (ScreenStack::Entry* e = find(screen)) e->state = state;
}

}  // namespace

void ScreenStack::enter(engine::Node* screen, Kind kind) {
    if (!screen || find(screen)) return;
    stack().push_back(Entry{screen, kind, State::kUp});
}

void ScreenStack::leave(engine::Node* screen) {
    std::vector<Entry>& entries = stack();
    // Works at any depth and keeps the order of the rest: removing the sheet from page, sheet,
    // prompt leaves page, prompt.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [screen](const Entry& e) { return e.screen == screen; }),
                  entries.end());
}

void ScreenStack::slide(engine::Node* screen, const engine::Vec2& place, float seconds, State during,
                        const std::function<void()>& arrived) {
    if (!screen) return;
    // Stopping the old sequence also drops its final callback, so an opening slide cut short by a
    // closing one neither sets the screen up nor calls its `arrived`.
    screen->stopActionByTag(kTransitionTag);
    screen->unschedule(kAppearKey);
    setState(screen, during);
    engine::Sequence* move = engine::Sequence::create(
        {engine::MoveTo::create(seconds, place), engine::CallFunc::create([screen, during, arrived] {
             // A going screen keeps its state on arrival and goes on covering what is below until
             // `arrived` takes it away.
             if (during == State::kOpening) setState(screen, State::kUp);
             if (arrived) arrived();
         })});
    if (!move) return;
    move->setTag(kTransitionTag);
    screen->runAction(move);
}

void ScreenStack::appear(engine::Node* screen) {
    if (!screen) return;
    setState(screen, State::kOpening);
    screen->scheduleOnce([screen](float) { setState(screen, State::kUp); }, kAppearKey, kQuickTransition);
}

void ScreenStack::vanish(engine::Node* screen, const std::function<void()>& gone) {
    if (!screen) return;
    screen->stopActionByTag(kTransitionTag);
    screen->unschedule(kAppearKey);
    setState(screen, State::kGoing);
    screen->scheduleOnce(
        [gone](float) {
            if (gone) gone();
        },
        kGoneKey, kQuickTransition);
}

void ScreenStack::setGoing(engine::Node* screen) { setState(screen, State::kGoing); }

bool ScreenStack::contains(const engine::Node* screen) { return find(screen) != nullptr; }

ScreenStack::State ScreenStack::stateOf(const engine::Node* screen) {
    const Entry* e = find(screen);
    return e ? e->state : State::kGoing;
}

engine::Node* ScreenStack::top() { return stack().empty() ? nullptr : stack().back().screen; }

// The null test matters on an empty register, where top() is null and would equal a null screen.
bool ScreenStack::isTop(const engine::Node* screen) { return screen && top() == screen; }

bool ScreenStack::topIs(Kind kind) { return !stack().empty() && stack().back().kind == kind; }

bool ScreenStack::acts(const engine::Node* screen) {
    return isTop(screen) && stack().back().state == State::kUp;
}

bool ScreenStack::coveredAbove(const engine::Node* screen) {
    const std::vector<Entry>& entries = stack();
    bool above = false;
    for (const Entry& e : entries) {
        // Tested before the match below, so a screen does not cover itself. With a going sheet
        // over a page the page gets false; an up prompt above both makes it true.
        if (above && e.state != State::kGoing) return true;
        if (e.screen == screen) above = true;
    }
    return false;
}

bool ScreenStack::isHomeCovered() { return !stack().empty(); }

bool ScreenStack::empty() { return stack().empty(); }

const std::vector<ScreenStack::Entry>& ScreenStack::entries() { return stack(); }

void ScreenStack::openWhenClear(engine::Node* owner, const std::string& key,
                                const std::function<void()>& open) {
    if (empty()) {
        open();
        return;
    }
    if (!owner) return;
    owner->schedule(
        [owner, key, open](float) {
            if (!empty()) return;
            // Stopped before open() runs, so a new wait that open() starts under the same key is
            // kept.
            owner->unschedule(key);
            open();
        },
        key, 0.f, engine::Node::REPEAT_FOREVER, 0.f);
}

// Only the register is emptied: the nodes stay where they are, and transitions under way find no
// entry to change.
void ScreenStack::reset() { stack().clear(); }

const char* ScreenStack::kindName(Kind kind) {
    switch (kind) {
        case Kind::kStoryPage:
            return "story page";
        case Kind::kSideMenu:
            return "side menu";
        case Kind::kPrompt:
            return "prompt";
        case Kind::kShareSheet:
            return "share sheet";
        case Kind::kWebPage:
            return "web page";
        case Kind::kDebugOverlay:
            return "debug overlay";
    }
    return "?";
}

const char* ScreenStack::stateName(State state) {
    switch (state) {
        case State::kOpening:
            return "opening";
        case State::kUp:
            return "up";
        case State::kGoing:
            return "going";
    }
    return "?";
}
