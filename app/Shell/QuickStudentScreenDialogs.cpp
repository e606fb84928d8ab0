/*
 * Each dialog looks up its view with Navigator::viewOf from the screen passed in, so one instance
 * serves every student screen. Unlike QuickScreenDialogs, these do not hand the keyboard focus
 * back when a dialog closes.
 */
#include "QuickStudentScreenDialogs.h"

#include "MouthAndEars/ModelDownloadDialog.h"
#include "MouthAndEars/MouthAndEarsConfigDialog.h"
#include "Navigator.h"
#include "dialog_utils.h"

namespace orvalo {

// The confirmation's reject button is always labelled "Cancel".
QCoro::Task<bool> QuickStudentScreenDialogs::confirm(const QObject* screen, QString message, QString title) {
    co_return co_await showConfirmationDialog(Navigator::viewOf(screen), std::move(message), std::move(title),
                                              QStringLiteral("Cancel"));
}

QCoro::Task<> QuickStudentScreenDialogs::showError(const QObject* screen, QString title, QString message) {
    co_await showErrorDialog(Navigator::viewOf(screen), std::move(title), std::move(message));
}

QCoro::Task<> QuickStudentScreenDialogs::showSpeechSettings(const QObject* screen,
                                                            std::shared_ptr<MouthAndEars> speech) {
    // The dialog task is held in a named variable and then awaited.
    auto showing = showMouthAndEarsConfigDialog(Navigator::viewOf(screen), std::move(speech));
    co_await showing;
}

QCoro::Task<bool> QuickStudentScreenDialogs::offerModelDownload(const QObject* screen) {
    co_return co_await showModelDownloadDialog(Navigator::viewOf(screen));
}

} // namespace orvalo
