#include "MouthAndEarsConfigDialog.h"

#include "Support/Exception.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace orvalo {

QCoro::Task<> showMouthAndEarsConfigDialog(QQuickItem* place, std::vector<TtsVoicePtr> voices,
                                           MouthAndEarsConfigWidgetController::SpeedChangeAction speedChangeAction,
                                           MouthAndEarsConfigWidgetController::VoiceChangeAction voiceChangeAction,
                                           TtsVoicePtr currentVoice, double currentSpeed) {
    QQmlEngine* engine = place ? qmlEngine(place) : nullptr;
    if (!engine)
        throw Exception("The voice and speed dialog needs a place in a QML view");
    MouthAndEarsConfigWidgetController controller(std::move(voices), std::move(speedChangeAction),
                                                  std::move(voiceChangeAction), std::move(currentVoice),
                                                  currentSpeed);
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/MouthAndEarsConfigWidget.qml")));
    const QVariantMap properties{{"controller", QVariant::fromValue(&controller)},
                                 {"parent", QVariant::fromValue(place)}};
    const std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties, qmlContext(place)));
    if (!dialog)
        throw Exception("The voice and speed dialog cannot be made: " + component.errorString().toStdString());
    // A screen that closes under the dialog ends it too.
    QObject::connect(place, &QObject::destroyed, &controller, &MouthAndEarsConfigWidgetController::finish);
    QMetaObject::invokeMethod(dialog.get(), "open");
    auto closed = qCoro(&controller, &MouthAndEarsConfigWidgetController::finished);
    co_await closed;
}

} // namespace orvalo
