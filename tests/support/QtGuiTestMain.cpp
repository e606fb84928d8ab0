#include <QGuiApplication>

#include <gmock/gmock.h>

// GoogleTest entry point with a Qt GUI application, for tests that show QML views.
// Offscreen unless QT_QPA_PLATFORM says otherwise: test discovery runs it without
// the tests' environment, and CI has no display.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
