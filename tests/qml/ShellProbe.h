#pragma once

#include "Shell/ModeSelectionWidgetController.h"
#include "support/MemoryPreferences.h"

#include <QObject>
#include <QStringList>

namespace orvalo::test {

/// Makes the shell's screen controllers for QML tests and records which
/// screens their buttons opened, as "student de en" (mode, learning, known).
class ShellProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    using QObject::QObject;

    QStringList opened() const { return _opened; }

    /// A mode selection over preferences holding `stored` (key → code), on a
    /// system with `locale`. Owned by the probe; forgets earlier recordings.
    Q_INVOKABLE orvalo::ModeSelectionWidgetController* makeModeSelection(const QVariantMap& stored,
                                                                         const QString& locale);

signals:
    void openedChanged();

private:
    void _record(QString what);

    BuildAppVersion _version;
    QStringList _opened;
};

} // namespace orvalo::test
