/*
 * Picks the points balloon's random run and tells the view when to show, hide and restart it.
 * loadSlicePaths fills the picture list from the asset catalogue; start then draws a picture, an
 * axis and a growth curve with the injected randomBelow, and stop only hides. Until pictures are
 * loaded start does nothing, so a failed or pending catalogue read keeps the balloon hidden.
 */
#include "PointsBalloonWidgetController.h"

#include "Support/Exception.h"
#include "Support/Log.h"

#include <QPointer>
#include <QRandomGenerator>

namespace orvalo {

const std::vector<QEasingCurve::Type>& PointsBalloonWidgetController::curves() {
    static const std::vector<QEasingCurve::Type> all{QEasingCurve::InCubic,  QEasingCurve::OutCubic,
                                                     QEasingCurve::InOutCubic, QEasingCurve::InBounce,
                                                     QEasingCurve::OutBounce, QEasingCurve::InElastic,
                                                     QEasingCurve::OutElastic};
    return all;
}

PointsBalloonWidgetController::PointsBalloonWidgetController(QUrl assetsUrl, std::function<int(int)> randomBelow,
                                                             QObject* parent)
    : QObject(parent), _assetsUrl(std::move(assetsUrl)), _randomBelow(std::move(randomBelow)) {
    if (!_randomBelow)
        _randomBelow = [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
}

QCoro::Task<> PointsBalloonWidgetController::loadSlicePaths(const AssetBundle& assets) {
    // The catalogue read suspends; this guard stops the coroutine from writing into a controller
    // destroyed in the meantime.
    const QPointer<PointsBalloonWidgetController> self(this);
    std::vector<std::string> catalogue;
    try {
        catalogue = co_await assets.catalogue();
    } catch (const std::exception& failure) {
        // A failure is logged and leaves the picture list as it was.
        log("Points balloon pictures cannot be listed: " + describeFailure(failure));
        co_return;
    }
    if (!self)
        co_return;
    std::vector<std::string> slices;
    for (const auto& path : catalogue)
        if (path.starts_with(kSliceFolder) && path.ends_with(".png"))
            slices.push_back(path);
    _slicePaths = std::move(slices);
}

void PointsBalloonWidgetController::start() {
    if (_slicePaths.empty())
        return;
    // randomBelow(n) gives 0 to n - 1, so with three pictures a draw of 2 picks the third; the
    // same rule picks the axis (0 means horizontal) and the curve.
    _imagePath = _slicePaths[static_cast<std::size_t>(_randomBelow(static_cast<int>(_slicePaths.size())))];
    _horizontal = _randomBelow(2) == 0;
    _curve = curves()[static_cast<std::size_t>(_randomBelow(static_cast<int>(curves().size())))];
    // shownChanged fires only on the switch from hidden to shown, while runStarted fires on each
    // call, so a run started while already visible still restarts the growth.
    if (!_visible) {
        _visible = true;
        emit shownChanged();
    }
    emit runStarted();
}

void PointsBalloonWidgetController::stop() {
    if (!_visible)
        return;
    _visible = false;
    emit shownChanged();
}

} // namespace orvalo
