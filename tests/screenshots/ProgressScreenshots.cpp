// Renders the progress screen into a PNG file: the real view and controller
// over a learner's 60 days of practice in six lessons, held in memory.
//
//   orvalo-progress-screenshots OUT_DIR NAME
//
// writes OUT_DIR/NAME.png. The Material theme comes from the environment
// (QT_QUICK_CONTROLS_MATERIAL_THEME=Light or Dark). Run it under Xvfb with Mesa,
// QSG_RENDER_LOOP=basic and QT_QUICK_CONTROLS_STYLE=Material for a faithful picture.

#include "SaveShot.h"
#include "Shell/ProgressScreenController.h"
#include "support/FakeScreenDialogs.h"
#include "support/PracticeHistoryFixture.h"
#include "support/TeacherFakes.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <cstdio>

using namespace orvalo;
using namespace orvalo::test;

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUT_DIR NAME\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    // An evening after the day's practice, so that today shows too.
    const QDateTime now(QDate(2026, 3, 20), QTime(21, 0), QTimeZone(3600));
    auto lessons = std::make_shared<FakeLessonService>();
    lessons->stored =
        spanishLessons({"Saludos", "En el café", "Direcciones", "De compras", "La familia", "De viaje"}, 60);
    auto log = std::make_shared<RecordedPractice>(learnerHistory(lessons->stored, now, 60, 24));
    ProgressScreenController controller(
        "es", "en",
        ProgressScreenController::Services{log, lessons, std::make_shared<FixedClock>(now),
                                           std::make_shared<FakeScreenDialogs>(), {}});

    QQuickView window;
    window.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    window.setInitialProperties({{"controller", QVariant::fromValue(&controller)}});
    window.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/ProgressPage.qml")));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.resize(1280, 720);
    window.show();
    controller.show(window.rootObject());
    if (!QTest::qWaitFor([&] { return !controller.loading() && !controller.days().isEmpty(); }, 5000)) {
        std::fprintf(stderr, "the progress never showed\n");
        return 1;
    }
    const bool ok = QTest::qWaitForWindowExposed(&window) &&
                    saveShot(window, folder.filePath(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".png")));
    return ok ? 0 : 1;
}
