#include "SpeechActionsProbe.h"
#include "StudentScreenProbe.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace orvalo::test {

/// Gives every test file the Orvalo module and a `probe` for the dialog's actions.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), new SpeechActionsProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("student"), new StudentScreenProbe(engine));
    }
};

} // namespace orvalo::test

QUICK_TEST_MAIN_WITH_SETUP(orvalo_views, orvalo::test::QmlTestSetup)

#include "QmlTestMain.moc"
