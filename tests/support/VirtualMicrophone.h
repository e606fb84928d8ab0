#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvalo::test {

/// What a learner says into the virtual microphone of scripts/start-audio.sh:
/// speech-dispatcher speaks into the null sink whose monitor the recorder hears.
/// Starts saying `text` and returns at once; learnerFinished waits for the end.
inline std::unique_ptr<QProcess> learnerStartsSaying(const QString& text) {
    auto speaker = std::make_unique<QProcess>();
    speaker->start("spd-say", {"--wait", "--language", "en", text});
    EXPECT_TRUE(speaker->waitForStarted()) << speaker->errorString().toStdString();
    return speaker;
}

inline void learnerFinished(QProcess& speaker) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return speaker.state() == QProcess::NotRunning; }, 15000));
    ASSERT_EQ(speaker.exitCode(), 0) << speaker.readAllStandardError().toStdString();
}

inline void learnerSays(const QString& text) { learnerFinished(*learnerStartsSaying(text)); }

} // namespace orvalo::test
