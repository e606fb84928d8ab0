#include "QuickScreenDialogs.h"

#include "MouthAndEars/ModelDownloadDialog.h"
#include "MouthAndEars/MouthAndEarsConfigDialog.h"
#include "dialog_utils.h"

namespace orvalo {

QCoro::Task<bool> QuickScreenDialogs::confirm(QString message, QString title, QString rejectText) {
    co_return co_await showConfirmationDialog(_view, std::move(message), std::move(title), std::move(rejectText));
}

QCoro::Task<> QuickScreenDialogs::showError(QString title, QString message) {
    co_await showErrorDialog(_view, std::move(title), std::move(message));
}

QCoro::Task<> QuickScreenDialogs::showSpeechSettings(std::shared_ptr<MouthAndEars> speech) {
    auto showing = showMouthAndEarsConfigDialog(_view, std::move(speech));
    co_await showing;
}

QCoro::Task<bool> QuickScreenDialogs::offerModelDownload() { co_return co_await showModelDownloadDialog(_view); }

} // namespace orvalo
