#pragma once

#include "MouthAndEarsState.h"
#include "MouthAndEarsStatus.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo {

/// The controller of MouthAndEarsStatusWidget.qml: the screen sets state, busy
/// flag and input level; the view binds to what MouthAndEarsStatus derives from
/// them. Each output signal is emitted only when that output changed.
class MouthAndEarsStatusWidgetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::MouthAndEarsState state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(double levelDb READ levelDb WRITE setLevelDb NOTIFY levelDbChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY captionChanged)
    /// "microphone", "speaker" or "stop".
    Q_PROPERTY(QString iconKind READ iconKind NOTIFY iconKindChanged)
    Q_PROPERTY(QColor iconColor READ iconColor NOTIFY iconColorChanged)
    Q_PROPERTY(double barFraction READ barFraction NOTIFY barFractionChanged)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY barColorChanged)

public:
    explicit MouthAndEarsStatusWidgetController(QObject* parent = nullptr);

    MouthAndEarsState state() const { return _state; }
    bool busy() const { return _busy; }
    double levelDb() const { return _levelDb; }
    QString caption() const { return QString::fromStdString(_status.caption); }
    QString iconKind() const { return QString::fromStdString(_status.icon); }
    QColor iconColor() const;
    double barFraction() const { return _status.barFraction; }
    QColor barColor() const;

    void setState(MouthAndEarsState state);
    void setBusy(bool busy);
    void setLevelDb(double levelDb);

    /// The shade drawn for a colour name of MouthAndEarsStatus ("red", "green", "yellow", "grey").
    static QColor shadeOf(const std::string& colorName);

signals:
    void stateChanged();
    void busyChanged();
    void levelDbChanged();
    void captionChanged();
    void iconKindChanged();
    void iconColorChanged();
    void barFractionChanged();
    void barColorChanged();

private:
    void _update();

    MouthAndEarsState _state = MouthAndEarsState::Initializing;
    bool _busy = false;
    double _levelDb = -60.0;
    MouthAndEarsStatus _status;
};

/// MouthAndEarsState's values in QML, e.g. MouthAndEarsState.Listening.
namespace MouthAndEarsStateForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orvalo)
QML_NAMED_ELEMENT(MouthAndEarsState)
} // namespace MouthAndEarsStateForeign

} // namespace orvalo
