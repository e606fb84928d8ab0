/*
 * Builds shell controllers for QML tests and records in _opened which screen each button asked
 * for. Every change emits openedChanged, so QML bindings on opened update. Mode selection and
 * profile clear the record first; sign-in, the dialog controller and the model download offer
 * leave it as it is. Every controller is parented to the probe.
 */
#include "ShellProbe.h"

#include "Async/DetachedTask.h"
#include "Support/Exception.h"
#include "support/FakeScreenDialogs.h"

namespace orvalo::test {

ModeSelectionWidgetController* ShellProbe::makeModeSelection(const QVariantMap& stored, const QString& locale) {
    // Clears and notifies before building, so a test that reads opened never sees entries from a
    // previous screen.
    _opened.clear();
    emit openedChanged();
    auto prefs = std::make_shared<MemoryPreferences>();
    // Copies each pair into the in-memory preferences as strings; a value that is not a string
    // goes through QVariant::toString.
    for (auto entry = stored.begin(); entry != stored.end(); ++entry)
        prefs->strings[entry.key().toStdString()] = entry.value().toString().toStdString();
    // open(mode) returns one action per mode, and they all share one format; mode is captured as a
    // raw pointer, so it must outlive the controller, as the literals passed here do.
    const auto open = [this](const char* mode) {
        return [this, mode](std::string learning, std::string known) {
            _record(QStringLiteral("%1 %2 %3").arg(mode, QString::fromStdString(learning), QString::fromStdString(known)));
        };
    };
    // The actions go in the order student, teacher, profile, progress; profile takes no languages
    // and records just "profile".
    return new ModeSelectionWidgetController(prefs, locale.toStdString(), _version,
                                             {open("student"), open("teacher"), [this] { _record("profile"); },
                                              open("progress")},
                                             {}, this);
}

SignInController* ShellProbe::makeSignIn() {
    auto* controller = new SignInController(std::make_shared<FakeIdentityService>(), PasswordRules{}, {}, this);
    // Started detached, so the flow runs on its own while QML reads the controller.
    startDetached(controller->start(), "Starting the sign-in flow");
    return controller;
}

ProfilePageController* ShellProbe::makeProfile(bool readStatus) {
    _opened.clear();
    emit openedChanged();
    auto identity = std::make_shared<FakeIdentityService>();
    identity->signedIn = true;
    ProfilePageController::Actions actions{[this] { _record("signed out"); }, [this] { _record("change password"); },
                                           [this] { _record("upgrade"); }, [this] { _record("progress"); }};
    auto* controller = new ProfilePageController(identity, std::make_shared<MemoryPreferences>(),
                                                 std::make_shared<FakeScreenDialogs>(), std::move(actions), this);
    // Without readStatus, refresh is never called, so a test sees the page before it has read who
    // is signed in.
    if (readStatus)
        controller->refresh();
    return controller;
}

DialogController* ShellProbe::makeDialogController() {
    return new DialogController(QStringLiteral("Delete lesson?"), QStringLiteral("The lesson will be deleted."),
                                QStringLiteral("Cancel"), this);
}

ModelDownloadDialogController* ShellProbe::makeModelDownloadOffer() {
    return new ModelDownloadDialogController(
        ModelDownload::defaultSource(), QStringLiteral("/tmp/orvalo-view-tests/model"),
        [](ModelDownload::ProgressHandler) -> std::shared_ptr<ModelDownload> {
            // The download factory throws, so any download the offer starts fails without touching
            // the network.
            throw Exception("View tests download nothing");
        },
        this);
}

void ShellProbe::_record(QString what) {
    _opened.append(std::move(what));
    emit openedChanged();
}

} // namespace orvalo::test
