/*
 * Holds the fixed texts of one dialog and reports how it closed.
 */
#include "DialogController.h"

namespace orvalo {

DialogController::DialogController(QString title, QString message, QString rejectText, QObject* parent)
    : QObject(parent), _title(std::move(title)), _message(std::move(message)), _rejectText(std::move(rejectText)) {}

void DialogController::finish(bool accepted) {
    // Later calls emit nothing, so finished fires once.
    if (_finished)
        return;
    _finished = true;
    emit finished(accepted);
}

} // namespace orvalo
