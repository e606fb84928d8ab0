#pragma once

#include <QString>

#include <memory>
#include <string>

class QObject;
class QQuickItem;

namespace orvalo {

/// Makes the dialog view `viewName` of the Orvalo QML module (the file name
/// without ".qml") with `controller` as its "controller" property, over the
/// window of `place`, and opens it. The caller owns the returned dialog and
/// awaits its controller's own "closed" signal. `place` must come from a QML
/// engine that knows the Orvalo module (import path "qrc:/qt/qml"). Throws
/// orvalo::Exception naming `what` when the dialog cannot be made.
std::unique_ptr<QObject> openDialogView(QQuickItem* place, const QString& viewName, QObject* controller,
                                        const std::string& what);

} // namespace orvalo
