#include "Async/ScreenController.h"
#include "GeneratorProbe.h"
#include "ProgressProbe.h"
#include "ShellProbe.h"
#include "SpeechActionsProbe.h"
#include "StudentScreenProbe.h"
#include "TeacherProbe.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QtQuickTest>

namespace orvalo::test {

/// The navigator's part for a view a test made: `screens.show(view)` binds the
/// dialogs of the view's controller to it and says the screen is shown.
class ScreenShowing : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void show(QQuickItem* view) {
        auto* screen = view ? qobject_cast<ScreenController*>(view->property("controller").value<QObject*>()) : nullptr;
        if (!screen)
            qFatal("screens.show: the view has no screen controller");
        screen->show(view);
    }
};

/// Gives every test file the Orvalo module and the probes that make its
/// controllers over fakes: `probe` (the speech dialog's actions), `shellProbe`,
/// `student`, `teacher`, `generatorProbe` and `progressProbe`; and `screens`, which shows them.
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
        engine->rootContext()->setContextProperty(QStringLiteral("progressProbe"), new ProgressProbe(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("screens"), new ScreenShowing(engine));
    }
};

} // namespace orvalo::test

QUICK_TEST_MAIN_WITH_SETUP(orvalo_views, orvalo::test::QmlTestSetup)

#include "QmlTestMain.moc"
