#include "QuickScreenDialogs.h"

#include "MouthAndEars/ModelDownloadDialog.h"
#include "MouthAndEars/MouthAndEarsConfigDialog.h"
#include "dialog_utils.h"

#include <QQuickWindow>

namespace orvalo {

namespace {

/// Notes the control that has the keyboard focus when a dialog opens and gives
/// the focus back to it when the dialog has closed, Escape included, so that a
/// keyboard user goes on where they were. A control gone or hidden meanwhile
/// gets nothing.
class FocusReturn {
public:
    explicit FocusReturn(QQuickItem* view)
        : _opener(view && view->window() ? view->window()->activeFocusItem() : nullptr) {}
    ~FocusReturn() {
        if (_opener && _opener->isVisible() && _opener->isEnabled())
            _opener->forceActiveFocus(Qt::OtherFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QQuickItem> _opener;
};

} // namespace

QCoro::Task<bool> QuickScreenDialogs::confirm(QString message, QString title, QString rejectText) {
    const FocusReturn focusReturn(_view);
    co_return co_await showConfirmationDialog(_view, std::move(message), std::move(title), std::move(rejectText));
}

QCoro::Task<> QuickScreenDialogs::showError(QString title, QString message) {
    const FocusReturn focusReturn(_view);
    co_await showErrorDialog(_view, std::move(title), std::move(message));
}

QCoro::Task<> QuickScreenDialogs::showSpeechSettings(std::shared_ptr<MouthAndEars> speech) {
    const FocusReturn focusReturn(_view);
    auto showing = showMouthAndEarsConfigDialog(_view, std::move(speech));
    co_await showing;
}

QCoro::Task<bool> QuickScreenDialogs::offerModelDownload() {
    const FocusReturn focusReturn(_view);
    co_return co_await showModelDownloadDialog(_view);
}

} // namespace orvalo
