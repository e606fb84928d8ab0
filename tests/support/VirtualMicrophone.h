#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

namespace orvalo::test {

/// What a learner says into the virtual microphone of scripts/start-audio.sh:
/// speech-dispatcher speaks into the null sink whose monitor the recorder hears.
inline void learnerSays(const QString& text) {
    QProcess speaker;
    speaker.start("spd-say", {"--wait", "--language", "en", text});
    ASSERT_TRUE(speaker.waitForStarted()) << speaker.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaker.state() == QProcess::NotRunning; }, 15000));
    ASSERT_EQ(speaker.exitCode(), 0) << speaker.readAllStandardError().toStdString();
}

} // namespace orvalo::test
