#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class QQuickItem;

namespace orvalo {

// The modal dialogs every screen uses. Both open over the window of `screen`
// (the calling screen's view item; a controller pushed by Navigator finds it
// with Navigator::viewOf) and complete when the dialog closes, or when
// `screen` goes away first. `screen` must come from a QML engine that knows
// the Orvalo module. Both throw orvalo::Exception when the dialog cannot be made.
//
//     if (co_await showConfirmationDialog(view, "Delete this lesson?", "Delete"))
//         ...
//     co_await showErrorDialog(view, "Error", QString::fromStdString(describeFailure(failure)));
//
// A controller may be destroyed while the dialog is open: copy what the code
// after the co_await needs into locals, or guard `this` with a QPointer.

/// "Cancel" and "Yes": true for "Yes"; false for "Cancel", Escape, a click
/// beside the dialog, or `screen` going away. Note the order: message, then
/// title. `rejectText` renames "Cancel" where a question reads better with "No".
QCoro::Task<bool> showConfirmationDialog(QQuickItem* screen, QString message, QString title,
                                         QString rejectText = QStringLiteral("Cancel"));

/// One button "Close"; Escape or a click beside the dialog closes it too.
/// Note the order: title, then message.
QCoro::Task<> showErrorDialog(QQuickItem* screen, QString title, QString message);

} // namespace orvalo
