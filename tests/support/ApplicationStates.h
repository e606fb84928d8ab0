#pragma once

#include <Qt>

#include <gtest/gtest.h>

#include <string>

namespace orvalo::test {

/// A state the application leaves the front for, and whether it is the background.
struct LifecycleCase {
    const char* name;
    Qt::ApplicationState state;
    bool inBackground;
};

/// Every way of leaving the front: a desktop reports another window's focus as inactive.
inline auto leavingTheFront() {
    return testing::Values(LifecycleCase{"AnotherWindowFocused", Qt::ApplicationInactive, false},
                           LifecycleCase{"Hidden", Qt::ApplicationHidden, true},
                           LifecycleCase{"Suspended", Qt::ApplicationSuspended, true});
}

inline std::string lifecycleCaseName(const testing::TestParamInfo<LifecycleCase>& info) { return info.param.name; }

} // namespace orvalo::test
