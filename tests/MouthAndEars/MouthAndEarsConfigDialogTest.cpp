/*
 * Tests showMouthAndEarsConfigDialog in two forms. The first takes explicit voices, a current
 * voice, a speed and action callbacks; the second works over a MouthAndEars controller. Shown
 * collects each value the dialog passes to an action, and showAndRecord sets done once the
 * dialog's task ends. Tests start the dialog without awaiting it, wait until closeButton is
 * visible and fully opaque, then click it and wait for done. The controller tests also check that
 * showing the dialog chooses no voice and that closing it leaves the controller's shared ownership
 * count where it was.
 */
#include "MouthAndEars/MouthAndEarsConfigDialog.h"
#include "Support/Exception.h"
#include "support/QuickScreen.h"
#include "support/RunTask.h"
#include "support/SpeechFakes.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::voiceNamed;
using orvalo::test::runTask;

namespace {

using Screen = orvalo::test::QuickScreen;

// Each vector holds the arguments its action received, in call order. done turns true only after
// the dialog's task finishes.
struct Shown {
    bool done = false;
    std::vector<double> speeds;
    std::vector<TtsVoicePtr> voices;
    std::vector<bool> listening;
};

// The caller does not await this coroutine, so the Shown it writes through must outlive the
// dialog.
QCoro::Task<> showAndRecord(Shown* shown, QQuickItem* place, std::vector<TtsVoicePtr> voices,
                            TtsVoicePtr current) {
    // The actions record their argument and return at once. The dialog opens at speed 0.4 with
    // true as the starting listen-only-while-I-speak choice.
    auto showing = showMouthAndEarsConfigDialog(
        place, std::move(voices),
        [shown](double speed) -> QCoro::Task<> {
            shown->speeds.push_back(speed);
            co_return;
        },
        [shown](TtsVoicePtr voice) -> QCoro::Task<> {
            shown->voices.push_back(voice);
            co_return;
        },
        std::move(current), 0.4,
        [shown](bool listenOnlyWhileISpeak) -> QCoro::Task<> {
            shown->listening.push_back(listenOnlyWhileISpeak);
            co_return;
        },
        true);
    co_await showing;
    shown->done = true;
}

} // namespace

TEST(MouthAndEarsConfigDialog, OpensModallyOverTheScreenAndEndsWhenClosed) {
    Screen screen;
    const std::vector<TtsVoicePtr> voices{voiceNamed("Anna"), voiceNamed("Petra")};
    Shown shown;
    // Petra is passed as current, so the voice box must open on it.
    showAndRecord(&shown, screen.place.get(), voices, voices[1]);

    QQuickItem* close = screen.item("closeButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([close] { return close->isVisible() && close->opacity() == 1.0; }));
    QQuickItem* voiceBox = screen.item("voiceBox");
    ASSERT_NE(voiceBox, nullptr);
    EXPECT_EQ(voiceBox->property("displayText").toString(), "Petra");
    QQuickItem* slider = screen.item("speedSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), 0.4);

    // The slider runs from 0.1 to 1.0, so its centre is 0.55. That is step 25 exactly (0.1 + 25 ×
    // 0.018), so the speed action receives 0.55.
    screen.click(slider); // the middle of 0.1 to 1.0
    EXPECT_EQ(shown.speeds, std::vector<double>{0.55});
    // Changing the speed does not close the dialog.
    EXPECT_FALSE(shown.done);

    screen.click(close);
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown.done; }));
    // The voice action never ran, because no voice was chosen.
    EXPECT_TRUE(shown.voices.empty());
    // Lets pending events run and processes deferred deletions, so the dialog item is really
    // destroyed before its absence is checked.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen.item("closeButton"), nullptr); // the dialog is gone
}

TEST(MouthAndEarsConfigDialog, AClickBesideItClosesItWithoutReachingTheScreen) {
    Screen screen;
    Shown shown;
    showAndRecord(&shown, screen.place.get(), {voiceNamed("Anna")}, nullptr);
    QQuickItem* close = screen.item("closeButton");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([close] { return close->isVisible() && close->opacity() == 1.0; }));
    // A click at (5, 5), beside the dialog. screenArea counts the clicks it receives, so 0 means
    // the modal overlay took the click.
    QTest::mouseClick(&screen.window, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown.done; }));
    EXPECT_EQ(screen.item("screenArea")->property("clicks").toInt(), 0);
    EXPECT_TRUE(shown.speeds.empty());
}

TEST(MouthAndEarsConfigDialog, EndsWhenTheScreenGoesAway) {
    Screen screen;
    Shown shown;
    showAndRecord(&shown, screen.place.get(), {voiceNamed("Anna")}, nullptr);
    ASSERT_NE(screen.item("closeButton"), nullptr);
    screen.place.reset();
    EXPECT_TRUE(QTest::qWaitFor([&shown] { return shown.done; }));
}

TEST(MouthAndEarsConfigDialog, NeedsAPlaceMadeByAQmlEngine) {
    // A bare QQuickItem has no QML engine behind it, so running the dialog throws Exception.
    QQuickItem bare;
    auto showing = showMouthAndEarsConfigDialog(
        &bare, {}, [](double) -> QCoro::Task<> { co_return; }, [](TtsVoicePtr) -> QCoro::Task<> { co_return; },
        nullptr, 0.4, [](bool) -> QCoro::Task<> { co_return; }, true);
    EXPECT_THROW(runTask(std::move(showing)), Exception);
}

TEST(MouthAndEarsConfigDialog, OverASpeechControllerShowsTheVoiceThatSpeaksWhenNoneWasChosen) {
    Screen screen;
    orvalo::test::FakeSpeechServices devices;
    devices.synthesizer->voiceList = {{{"name", "English (America)"}, {"locale", "en-US"}},
                                      {{"name", "English (America)+Adam"}, {"locale", "en-US"}},
                                      {{"name", "English (America, New York City)"}, {"locale", "en-US"}}};
    // The synthesiser reports this voice as speaking, though the learner has chosen none.
    devices.synthesizer->speaking = {{"name", "English (America, New York City)"}, {"locale", "en-US"}};
    auto speech = std::make_shared<MouthAndEars>([](bool) {}, "en", [](double) {}, [](MouthAndEarsState) {},
                                                 devices.services());
    runTask(speech->initialize());
    ASSERT_EQ(speech->ttsVoice, nullptr);
    [](QQuickItem* place, std::shared_ptr<MouthAndEars> speech) -> QCoro::Task<> {
        auto showing = showMouthAndEarsConfigDialog(place, std::move(speech));
        co_await showing;
    }(screen.place.get(), speech);
    QQuickItem* voiceBox = screen.shown("voiceBox");
    ASSERT_NE(voiceBox, nullptr);
    EXPECT_EQ(voiceBox->property("displayText").toString(), "English (America, New York City)");
    // The variant is grouped under its base voice, so the box lists English (America) then English
    // (America, New York City), and the speaking voice is at index 1.
    EXPECT_EQ(voiceBox->property("currentIndex").toInt(), 1);
    EXPECT_EQ(speech->ttsVoice, nullptr) << "showing it chooses nothing";
    // Closes the dialog so its coroutine can finish.
    screen.click(screen.shown("closeButton"));
}

TEST(MouthAndEarsConfigDialog, OverASpeechControllerLeavesItsOwnersAsTheyWereWhenClosed) {
    Screen screen;
    orvalo::test::FakeSpeechServices devices;
    auto speech = std::make_shared<MouthAndEars>([](bool) {}, "en", [](double) {}, [](MouthAndEarsState) {},
                                                 devices.services());
    runTask(speech->initialize());
    // Taken after initialize(), so any shares the controller holds of itself are already counted.
    const long owners = speech.use_count();
    bool done = false;
    [](QQuickItem* place, std::shared_ptr<MouthAndEars> speech, bool* done) -> QCoro::Task<> {
        auto showing = showMouthAndEarsConfigDialog(place, std::move(speech));
        co_await showing;
        *done = true;
    }(screen.place.get(), speech, &done);
    QQuickItem* close = screen.shown("closeButton");
    ASSERT_NE(close, nullptr);
    screen.click(close);
    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }));
    // A share of the controller released twice frees it under its other owners
    // (the screen, the recorder's handlers): a use after free under the sanitizers.
    EXPECT_EQ(speech.use_count(), owners);
    // Closing the dialog leaves the controller stopped.
    EXPECT_EQ(speech->state, MouthAndEarsState::Stopped);
}
