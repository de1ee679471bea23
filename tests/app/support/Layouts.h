// The layouts the screens are tested in: the window the host opens, the
// design size and UI folder the app picks for it, and whether the Java side
// reports a status bar. One table for every screen test:
//
//   INSTANTIATE_TEST_SUITE_P(Layouts, HomeLayout, ::testing::Values(kPhone, kTablet), layoutName);
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/Types.h"

namespace screentest {

const engine::Size kPhoneWindow(1080, 1920);
const engine::Size kTabletWindow(1536, 2048);
const engine::Size kPhoneDesign(750, 1334);
const engine::Size kTabletDesign(1536, 2048);

// What the Java side answers for a status bar: an old Android whose bar is
// 6.25 % of the screen.
const char* const kStatusBarAndroidVersion = "0";
const char* const kStatusBarHeight = "625";

struct Layout {
    const char* name;  // also the test parameter's name
    engine::Size window;
    engine::Size design;
    const char* uiFolder;
    bool pad;
    bool statusBar;
};
inline std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << l.name; }

const Layout kPhone{"phone", kPhoneWindow, kPhoneDesign, "ui/", false, false};
const Layout kTablet{"tablet", kTabletWindow, kTabletDesign, "ui_pad/", true, false};
const Layout kStatusBar{"statusbar", kPhoneWindow, kPhoneDesign, "ui/", false, true};

// The layout a test case runs in: a Layout itself, or a case that holds one
// as `layout`.
inline const Layout& layoutOf(const Layout& l) { return l; }
template <class Case>
const Layout& layoutOf(const Case& c) {
    return c.layout;
}

// Test parameter names after the layout ("phone", "tablet", "statusbar").
struct LayoutName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return layoutOf(info.param).name;
    }
};
const LayoutName layoutName;

}  // namespace screentest
