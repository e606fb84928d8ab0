/*
 * Tests the controller that turns a listening status (state, busy flag and sound level in dB) into
 * what the status widget shows: a caption, an icon kind and colour, and a bar fraction and colour.
 * Each shown value must match what `MouthAndEarsStatus::of` derives from the same inputs, with
 * colour names mapped to colours by `shadeOf`. Every property has its own change signal, and the
 * controller must emit it only when that property's value actually changes, so setting one input
 * can fire some signals and leave others silent.
 */
#include "MouthAndEars/MouthAndEarsStatusWidgetController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

using namespace orvalo;

namespace {

using Controller = MouthAndEarsStatusWidgetController;

/// Counts of every signal of one controller.
struct Spies {
    // One spy per change signal; each one only counts emissions made after the `Spies` object is
    // built.
    QSignalSpy state, busy, level, caption, iconKind, iconColor, barFraction, barColor;

    explicit Spies(Controller& c)
        : state(&c, &Controller::stateChanged), busy(&c, &Controller::busyChanged),
          level(&c, &Controller::levelDbChanged), caption(&c, &Controller::captionChanged),
          iconKind(&c, &Controller::iconKindChanged), iconColor(&c, &Controller::iconColorChanged),
          barFraction(&c, &Controller::barFractionChanged), barColor(&c, &Controller::barColorChanged) {}

    std::vector<int> counts() const {
        return {int(state.count()),     int(busy.count()),      int(level.count()),       int(caption.count()),
                int(iconKind.count()),  int(iconColor.count()), int(barFraction.count()), int(barColor.count())};
    }
};

} // namespace

// A fresh controller reports the Initializing state but already shows the stopped look, with an
// empty grey bar.
TEST(MouthAndEarsStatusWidgetController, StartsStoppedWithAnEmptyGreyBar) {
    Controller controller;
    EXPECT_EQ(controller.state(), MouthAndEarsState::Initializing);
    EXPECT_EQ(controller.caption(), "Stopped");
    EXPECT_EQ(controller.iconKind(), "stop");
    EXPECT_EQ(controller.iconColor(), Controller::shadeOf("grey"));
    EXPECT_EQ(controller.barFraction(), 0.0);
    EXPECT_EQ(controller.barColor(), Controller::shadeOf("grey"));
}

TEST(MouthAndEarsStatusWidgetController, ShowsWhatTheStatusDerives) {
    struct Case {
        MouthAndEarsState state;
        bool busy;
        double levelDb;
    };
    // The cases cover busy listening, a loud level, a level below the floor, speaking, busy while
    // stopped and a mid level.
    const std::vector<Case> cases{{MouthAndEarsState::Listening, true, -20},  {MouthAndEarsState::Listening, false, -3},
                                  {MouthAndEarsState::Listening, false, -70}, {MouthAndEarsState::Speaking, false, -10},
                                  {MouthAndEarsState::Stopped, true, -10},    {MouthAndEarsState::Listening, false, -45}};
    // One controller is reused, so each case is reached from the previous case's values rather
    // than from a fresh start.
    Controller controller;
    for (const Case& c : cases) {
        controller.setState(c.state);
        controller.setBusy(c.busy);
        controller.setLevelDb(c.levelDb);
        const auto expected = MouthAndEarsStatus::of(c.state, c.busy, c.levelDb);
        EXPECT_EQ(controller.caption().toStdString(), expected.caption) << c.levelDb;
        EXPECT_EQ(controller.iconKind().toStdString(), expected.icon) << c.levelDb;
        EXPECT_EQ(controller.iconColor(), Controller::shadeOf(expected.iconColor)) << c.levelDb;
        EXPECT_DOUBLE_EQ(controller.barFraction(), expected.barFraction) << c.levelDb;
        EXPECT_EQ(controller.barColor(), Controller::shadeOf(expected.barColor)) << c.levelDb;
    }
}

TEST(MouthAndEarsStatusWidgetController, ColourNamesHaveDistinctShades) {
    const std::vector<std::string> names{"red", "green", "yellow", "grey"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(Controller::shadeOf(names[i]), Controller::shadeOf(names[j])) << names[i] << names[j];
    }
    // Beyond being distinct, the shades must lean the right way: red has more red than green, and
    // green more green than red.
    EXPECT_GT(Controller::shadeOf("red").red(), Controller::shadeOf("red").green());
    EXPECT_GT(Controller::shadeOf("green").green(), Controller::shadeOf("green").red());
}

TEST(MouthAndEarsStatusWidgetController, SignalsOnlyWhatReallyChanged) {
    // Order of counts: state, busy, level, caption, iconKind, iconColor, barFraction, barColor.
    struct Step {
        const char* what;
        std::function<void(Controller&)> change;
        std::vector<int> counts; // cumulative
    };
    // A NaN level stands for "no reading"; the test expects a second NaN to count as no change,
    // even though NaN never compares equal to itself.
    const double nan = std::nan("");
    // Traced from the start: a stopped state changes only the state, because Stopped looks like
    // the initial look. Listening changes every shown value. Busy changes the caption and icon
    // colour only. At -5 only the fraction moves. At -80 the fraction and bar colour change, and
    // -90 leaves both as they were.
    const std::vector<Step> steps{
        {"same state", [](Controller& c) { c.setState(MouthAndEarsState::Initializing); }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stopped: same look", [](Controller& c) { c.setState(MouthAndEarsState::Stopped); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"level while stopped", [](Controller& c) { c.setLevelDb(-10); }, {1, 0, 1, 0, 0, 0, 0, 0}},
        {"listening", [](Controller& c) { c.setState(MouthAndEarsState::Listening); }, {2, 0, 1, 1, 1, 1, 1, 1}},
        {"busy", [](Controller& c) { c.setBusy(true); }, {2, 1, 1, 2, 1, 2, 1, 1}},
        {"busy again", [](Controller& c) { c.setBusy(true); }, {2, 1, 1, 2, 1, 2, 1, 1}},
        {"louder, same colour", [](Controller& c) { c.setLevelDb(-5); }, {2, 1, 2, 2, 1, 2, 2, 1}},
        {"below the floor", [](Controller& c) { c.setLevelDb(-80); }, {2, 1, 3, 2, 1, 2, 3, 2}},
        {"further below", [](Controller& c) { c.setLevelDb(-90); }, {2, 1, 4, 2, 1, 2, 3, 2}},
        {"no reading", [nan](Controller& c) { c.setLevelDb(nan); }, {2, 1, 5, 2, 1, 2, 3, 2}},
        {"no reading again", [nan](Controller& c) { c.setLevelDb(nan); }, {2, 1, 5, 2, 1, 2, 3, 2}},
        {"speaking", [](Controller& c) { c.setState(MouthAndEarsState::Speaking); }, {3, 1, 5, 3, 2, 3, 3, 2}},
    };
    Controller controller;
    // The spies are built after the controller, so its initial values are not counted.
    Spies spies(controller);
    for (const Step& step : steps) {
        step.change(controller);
        EXPECT_EQ(spies.counts(), step.counts) << step.what;
    }
}
