#pragma once

#include <QCoro/QCoroTask>

class QQuickItem;

namespace orvalo {

/// Offers to download the speech recognition model (ModelDownloadDialog.qml)
/// modally over the window of `place`, from ModelDownload::defaultSource() into
/// the user's model folder. Completes when the dialog closes, or when `place`
/// goes away: true once the model is installed. Throws orvalo::Exception when
/// the dialog cannot be made.
QCoro::Task<bool> showModelDownloadDialog(QQuickItem* place);

} // namespace orvalo
