#include <QCoreApplication>

#include <gmock/gmock.h>

// GoogleTest entry point with a Qt application, so tests can run coroutines
// and event-loop work with QCoro::waitFor.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
