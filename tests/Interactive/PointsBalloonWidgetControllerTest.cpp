/*
 * Tests which listed assets become balloon pictures, and how each start() draws a picture, an axis
 * and an easing curve from the injected random function before stop() hides the balloon. Slice
 * paths must be loaded before start(), because with none loaded start() shows nothing. A scripted
 * pick list stands in for the random function, so every draw is known and each bound it is asked
 * with is recorded.
 */
#include "Interactive/PointsBalloonWidgetController.h"
#include "Interactive/StudentScreenFakes.h"
#include "support/RunTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// One catalogue of listed asset paths and the slice paths expected from it, in catalogue order;
// name becomes the instantiated test's suffix.
struct SliceCase {
    const char* name;
    std::vector<std::string> catalogue;
    std::vector<std::string> slices;
};

class SliceTable : public testing::TestWithParam<SliceCase> {};

// Only lower-case .png files under assets/images/good_job_slices are kept, so good.PNG, b.jpg and
// icon1024.png (outside the folder) are dropped.
TEST_P(SliceTable, OnlyPngPicturesOfTheSliceFolderAreUsed) {
    PointsBalloonWidgetController balloon(QUrl("file:///opt/orvalo/"));
    runTask(balloon.loadSlicePaths(ListedAssets(GetParam().catalogue)));
    EXPECT_EQ(balloon.slicePaths(), GetParam().slices);
}

INSTANTIATE_TEST_SUITE_P(
    PointsBalloon, SliceTable,
    testing::Values(SliceCase{"None", {"assets/lessons/en-pl/a.json"}, {}},
                    SliceCase{"PngOnly",
                              {"assets/images/good_job_slices/a.png", "assets/images/good_job_slices/good.PNG",
                               "assets/images/good_job_slices/b.jpg", "assets/images/icon1024.png",
                               "assets/images/good_job_slices/c.png"},
                              {"assets/images/good_job_slices/a.png", "assets/images/good_job_slices/c.png"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointsBalloon, WithoutPicturesStartShowsNothing) {
    PointsBalloonWidgetController balloon(QUrl("file:///opt/orvalo/"));
    QSignalSpy shown(&balloon, &PointsBalloonWidgetController::shownChanged);
    balloon.start();
    EXPECT_FALSE(balloon.shown());
    EXPECT_EQ(shown.count(), 0);
}

TEST(PointsBalloon, EachRunPicksPictureAxisAndCurveAndStopHidesIt) {
    // Three picks per run, asked in the order picture, axis, curve: the first run takes picture 1
    // (b.png), axis 1 (not horizontal) and curve 6 (OutElastic), the second takes picture 0
    // (a.png), axis 0 (horizontal) and curve 3 (InBounce).
    std::vector<int> picks{1, 1, 6, 0, 0, 3};
    std::vector<int> bounds;
    PointsBalloonWidgetController balloon(QUrl("file:///opt/orvalo/"), [&](int bound) {
        bounds.push_back(bound);
        const int pick = picks.front();
        picks.erase(picks.begin());
        return pick;
    });
    runTask(balloon.loadSlicePaths(ListedAssets(
        {"assets/images/good_job_slices/a.png", "assets/images/good_job_slices/b.png"})));
    QSignalSpy shown(&balloon, &PointsBalloonWidgetController::shownChanged);
    QSignalSpy runs(&balloon, &PointsBalloonWidgetController::runStarted);

    balloon.start();
    EXPECT_TRUE(balloon.shown());
    EXPECT_EQ(balloon.imageSource(), QUrl("file:///opt/orvalo/assets/images/good_job_slices/b.png"));
    EXPECT_FALSE(balloon.horizontal());
    EXPECT_EQ(balloon.curve(), QEasingCurve::OutElastic);

    balloon.start(); // a new run during a run
    EXPECT_EQ(balloon.imagePath(), "assets/images/good_job_slices/a.png");
    EXPECT_TRUE(balloon.horizontal());
    EXPECT_EQ(balloon.curve(), QEasingCurve::InBounce);
    // Each run asks with bounds of two pictures, two axes and seven curves. shownChanged fires
    // only once because the second run starts while the balloon is already shown.
    EXPECT_EQ(bounds, (std::vector<int>{2, 2, 7, 2, 2, 7}));
    EXPECT_EQ(runs.count(), 2);
    EXPECT_EQ(shown.count(), 1);

    // The second stop finds the balloon already hidden and emits nothing, so shownChanged reaches
    // only 2.
    balloon.stop();
    balloon.stop();
    EXPECT_FALSE(balloon.shown());
    EXPECT_EQ(shown.count(), 2);
}

// A curve pick indexes this list, so the order is part of the behaviour: pick 6 is OutElastic and
// pick 3 is InBounce.
TEST(PointsBalloon, TheSevenCurvesInTheirOrder) {
    EXPECT_EQ(PointsBalloonWidgetController::curves(),
              (std::vector<QEasingCurve::Type>{QEasingCurve::InCubic, QEasingCurve::OutCubic, QEasingCurve::InOutCubic,
                                               QEasingCurve::InBounce, QEasingCurve::OutBounce,
                                               QEasingCurve::InElastic, QEasingCurve::OutElastic}));
}

} // namespace
