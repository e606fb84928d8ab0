/*
 * Shows the dialogs of one teacher-mode screen, looking up the view from _screen through
 * Navigator::viewOf on every call rather than once in setScreen. Because _screen is a QPointer, it
 * reads as null once the screen object is destroyed.
 */
#include "QuickTeacherDialogs.h"

#include "MouthAndEars/ModelDownloadDialog.h"
#include "MouthAndEars/MouthAndEarsConfigDialog.h"
#include "Navigator.h"
#include "dialog_utils.h"

namespace orvalo {

// Unlike the student version, the reject button's text comes from the caller.
QCoro::Task<bool> QuickTeacherDialogs::confirm(QString message, QString title, QString rejectText) {
    co_return co_await showConfirmationDialog(Navigator::viewOf(_screen), std::move(message), std::move(title),
                                              std::move(rejectText));
}

QCoro::Task<> QuickTeacherDialogs::showError(QString title, QString message) {
    co_await showErrorDialog(Navigator::viewOf(_screen), std::move(title), std::move(message));
}

QCoro::Task<> QuickTeacherDialogs::showSpeechSettings(std::shared_ptr<MouthAndEars> mouthAndEars) {
    auto showing = showMouthAndEarsConfigDialog(Navigator::viewOf(_screen), std::move(mouthAndEars));
    co_await showing;
}

QCoro::Task<bool> QuickTeacherDialogs::offerModelDownload() {
    co_return co_await showModelDownloadDialog(Navigator::viewOf(_screen));
}

} // namespace orvalo
