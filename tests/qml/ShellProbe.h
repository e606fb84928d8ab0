#pragma once

#include "MouthAndEars/ModelDownloadDialogController.h"
#include "Shell/DialogController.h"
#include "Shell/ModeSelectionWidgetController.h"
#include "Shell/ProfilePageController.h"
#include "Shell/SignInController.h"
#include "support/FakeIdentityService.h"
#include "support/MemoryPreferences.h"

#include <QObject>
#include <QVariantMap>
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

    /// A sign-in flow over an identity service in memory that knows
    /// "ada@example.com" / "Secret#123", started up to its onboarding step.
    Q_INVOKABLE orvalo::SignInController* makeSignIn();
    /// A profile page of "ada@example.com"; `readStatus` reads who is signed in at once.
    Q_INVOKABLE orvalo::ProfilePageController* makeProfile(bool readStatus);

    /// The controller of the yes/no and error dialogs, with fixed texts.
    Q_INVOKABLE orvalo::DialogController* makeDialogController();
    /// The offer of the speech recognition model; a download it starts fails at once.
    Q_INVOKABLE orvalo::ModelDownloadDialogController* makeModelDownloadOffer();

signals:
    void openedChanged();

private:
    void _record(QString what);

    BuildAppVersion _version;
    QStringList _opened;
};

} // namespace orvalo::test
