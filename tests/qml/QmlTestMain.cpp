#include "GeneratorProbe.h"
#include "ShellProbe.h"
#include "SpeechActionsProbe.h"
#include "StudentScreenProbe.h"
#include "TeacherProbe.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

namespace orvalo::test {

/// Gives every test file the Orvalo module and the probes that make its
/// controllers over fakes: `probe` (the speech dialog's actions), `shellProbe`,
/// `student`, `teacher` and `generatorProbe`.
class QmlTestSetup : public QObject {
    Q_OBJECT

public slots:
    // The views are tested in the style the app shows them in.
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("probe"), new SpeechActionsProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("shellProbe"), new ShellProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("student"), new StudentScreenProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("teacher"), new TeacherProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("generatorProbe"), new GeneratorProbe(engine));
    }
};

} // namespace orvalo::test

QUICK_TEST_MAIN_WITH_SETUP(orvalo_views, orvalo::test::QmlTestSetup)

#include "QmlTestMain.moc"
