/*
 * Starts a screen once: the first show() binds dialogs to the view before onShown(), so dialogs
 * opened there have somewhere to appear.
 */
#include "ScreenController.h"

namespace orvalo {

ScreenController::ScreenController(std::shared_ptr<ScreenDialogs> dialogs, QObject* parent)
    : QObject(parent), _dialogs(std::move(dialogs)) {}

void ScreenController::show(QQuickItem* view) {
    if (_shown)
        return;
    _shown = true;
    if (_dialogs)
        _dialogs->bind(view);
    onShown();
}

void ScreenController::close() { emit closeRequested(); }

} // namespace orvalo
