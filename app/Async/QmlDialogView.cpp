/*
 * Builds a dialog from a QML file of the Orvalo module over a view's item and opens it, turning
 * every failure into an Exception.
 */
#include "QmlDialogView.h"

#include "Support/Exception.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace orvalo {

std::unique_ptr<QObject> openDialogView(QQuickItem* place, const QString& viewName, QObject* controller,
                                        const std::string& what) {
    QQmlEngine* engine = place ? qmlEngine(place) : nullptr;
    // A null place and an item with no QML engine both end here.
    if (!engine)
        throw Exception(what + " needs a place in a QML view");
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/%1.qml").arg(viewName)));
    const QVariantMap properties{{"controller", QVariant::fromValue(controller)},
                                 {"parent", QVariant::fromValue(place)}};
    // Using place's own QML context lets the dialog see what place sees, and the unique_ptr makes
    // the caller's reset destroy the dialog.
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties, qmlContext(place)));
    if (!dialog)
        throw Exception(what + " cannot be made: " + component.errorString().toStdString());
    QMetaObject::invokeMethod(dialog.get(), "open");
    return dialog;
}

} // namespace orvalo
