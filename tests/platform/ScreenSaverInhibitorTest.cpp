/*
 * Tests ScreenSaverInhibitor on a private D-Bus session bus. A FakeScreenSaver is exported under
 * the inhibitor's service name and path and records each Inhibit and UnInhibit as text. The tests
 * check that repeated keepAwake() inhibits once, and that leaving scope or release() uninhibits
 * with the returned cookie, even when released before the reply. A missing service or a missing
 * bus must each log exactly one line to stdout.
 */
#include "platform/ScreenSaverInhibitor.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orvalo;

namespace {

/// The desktop's screen saver as the inhibitor sees it.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // The calls in order of arrival, compared whole by the tests.
    std::vector<std::string> calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls.push_back("Inhibit " + application.toStdString() + " | " + reason.toStdString());
        // A fixed cookie lets the tests check that UnInhibit gets back the value Inhibit returned.
        return 42;
    }
    void UnInhibit(uint cookie) { calls.push_back("UnInhibit " + std::to_string(cookie)); }
};

/// A message bus of the test's own, on a socket in a temporary folder, stopped by its process.
class PrivateBus : public testing::Test {
protected:
    QTemporaryDir folder;
    QProcess daemon;
    QString address;

    void SetUp() override {
        // --nofork keeps the daemon as this QProcess so kill() ends it. unix:dir puts its socket
        // in the temporary folder, and --print-address=1 writes the address to stdout.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + folder.path()});
        ASSERT_TRUE(daemon.waitForStarted(5000)) << "dbus-daemon is missing: scripts/setup.sh installs it";
        ASSERT_TRUE(daemon.waitForReadyRead(5000));
        // The first printed line is the bus address that connect() uses.
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    void TearDown() override {
        // Named connections are dropped first, because connectToBus() returns an existing
        // connection of the same name, and the next test needs new ones.
        QDBusConnection::disconnectFromBus("client");
        QDBusConnection::disconnectFromBus("desktop");
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }
};

TEST_F(PrivateBus, HoldsTheDisplayAwakeUntilReleased) {
    auto desktop = connect("desktop");
    FakeScreenSaver saver;
    ASSERT_TRUE(desktop.registerService(ScreenSaverInhibitor::kService));
    ASSERT_TRUE(desktop.registerObject(ScreenSaverInhibitor::kPath, &saver, QDBusConnection::ExportAllSlots));
    {
        ScreenSaverInhibitor inhibitor(connect("client"), "Talking");
        inhibitor.keepAwake();
        inhibitor.keepAwake(); // asked once only
        // After the single Inhibit, 50 ms more give a second one time to arrive, which the exact
        // comparison below would catch.
        ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 1; }, 5000));
        QTest::qWait(50);
    } // closing the screen releases it
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }, 5000));
    EXPECT_EQ(saver.calls, (std::vector<std::string>{"Inhibit Orvalo | Talking", "UnInhibit 42"}));
}

TEST_F(PrivateBus, AReleaseBeforeTheAnswerStillLetsTheDisplaySleep) {
    auto desktop = connect("desktop");
    FakeScreenSaver saver;
    ASSERT_TRUE(desktop.registerService(ScreenSaverInhibitor::kService));
    ASSERT_TRUE(desktop.registerObject(ScreenSaverInhibitor::kPath, &saver, QDBusConnection::ExportAllSlots));
    ScreenSaverInhibitor inhibitor(connect("client"), "Talking");
    inhibitor.keepAwake();
    // Released before the Inhibit reply brings the cookie, the inhibitor must still send UnInhibit
    // 42 once it does.
    inhibitor.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saver.calls.size() == 2; }, 5000));
    EXPECT_EQ(saver.calls.back(), "UnInhibit 42");
}

// Returns whatever work prints to stdout, using gtest's capture.
std::string logOf(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

// Nothing registers the service on this bus, so the bus itself answers with ServiceUnknown.
TEST_F(PrivateBus, WithoutAScreenSaverServiceOneLineIsLogged) {
    ScreenSaverInhibitor inhibitor(connect("client"));
    const auto log = logOf([&] {
        inhibitor.keepAwake();
        QTest::qWait(200); // the error reply arrives
        inhibitor.release();
    });
    // The release after the failed inhibit must add no line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_TRUE(log.starts_with("The display may sleep: org.freedesktop.ScreenSaver answered "
                                "org.freedesktop.DBus.Error.ServiceUnknown"))
        << log;
}

TEST(ScreenSaverInhibitor, WithoutABusOneLineIsLogged) {
    const auto log = logOf([] {
        // A socket path that does not exist gives a connection that never connects. Its name lets
        // it be dropped afterwards.
        ScreenSaverInhibitor inhibitor(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere"));
        inhibitor.keepAwake();
        inhibitor.release();
    });
    QDBusConnection::disconnectFromBus("nowhere");
    EXPECT_EQ(log, "The display may sleep: no session bus to ask org.freedesktop.ScreenSaver\n");
}

} // namespace

#include "ScreenSaverInhibitorTest.moc"
