#pragma once

#include "platform/AssetBundle.h"

#include <QCoro/QCoroTask>
#include <QEasingCurve>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

namespace orvalo {

/// The controller of PointsBalloonWidget.qml, the reward for a spoken answer:
/// each run picks a congratulation picture, a wiggle axis and a growth curve
/// at random; the view grows the picture from a tenth to half of the screen in
/// 2 s and sways it 50 px each way.
class PointsBalloonWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the student screen")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    /// The picture's asset path, e.g. "assets/images/good_job_slices/a.png"; empty before the first run.
    Q_PROPERTY(QString imagePath READ imagePath NOTIFY runStarted)
    /// Where the view loads the picture from.
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY runStarted)
    Q_PROPERTY(bool horizontal READ horizontal NOTIFY runStarted)
    /// A QEasingCurve::Type for the growth.
    Q_PROPERTY(int curve READ curve NOTIFY runStarted)

public:
    static constexpr const char* kSliceFolder = "assets/images/good_job_slices/";
    /// The growth curves a run picks from.
    static const std::vector<QEasingCurve::Type>& curves();

    /// `assetsUrl` is the folder holding "assets/", e.g. "file:///usr/share/orvalo/".
    /// `randomBelow(n)` gives a number from 0 to n - 1; by default a fresh unseeded source.
    explicit PointsBalloonWidgetController(QUrl assetsUrl, std::function<int(int)> randomBelow = {},
                                           QObject* parent = nullptr);

    /// Reads the pictures from the asset catalogue; a failure leaves none.
    QCoro::Task<> loadSlicePaths(const AssetBundle& assets);

    bool shown() const { return _visible; }
    QString imagePath() const { return QString::fromStdString(_imagePath); }
    QUrl imageSource() const { return _imagePath.empty() ? QUrl() : _assetsUrl.resolved(QUrl(imagePath())); }
    bool horizontal() const { return _horizontal; }
    int curve() const { return static_cast<int>(_curve); }
    const std::vector<std::string>& slicePaths() const { return _slicePaths; }

    /// Begins a new run; does nothing without pictures.
    Q_INVOKABLE void start();
    /// Hides the balloon; the view stops its growth where it is.
    Q_INVOKABLE void stop();

signals:
    void shownChanged();
    /// A new run: the view restarts the growth from 0.1.
    void runStarted();

private:
    QUrl _assetsUrl;
    std::function<int(int)> _randomBelow;
    std::vector<std::string> _slicePaths;
    bool _visible = false;
    std::string _imagePath;
    bool _horizontal = true;
    QEasingCurve::Type _curve = QEasingCurve::OutCubic;
};

} // namespace orvalo
