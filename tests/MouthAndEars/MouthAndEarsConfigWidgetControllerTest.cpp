/*
 * Tests MouthAndEarsConfigWidgetController directly. The constructor copies the current voice,
 * speed and listening choice without starting any action. The speed slider maps onto 50 steps of
 * 0.018 from 0.1 to 1.0. moveSlider, chooseVoice, chooseVariant and chooseListenOnlyWhileISpeak
 * each start their action without waiting for it, and update what the dialog shows and signals.
 * Actions records each argument and returns a task that sleeps for a day, so a controller that
 * awaited one would stall the test. Dialog bundles three named voices, an Actions and a controller
 * built from them.
 */
#include "MouthAndEars/MouthAndEarsConfigWidgetController.h"
#include "Support/Exception.h"
#include "support/TestVoices.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace orvalo;
using orvalo::test::voiceNamed;
using namespace std::chrono_literals;

namespace {

/// Actions that record what they were given and then never complete, like a
/// synthesiser that does not answer.
struct Actions {
    std::vector<double> speeds;
    std::vector<TtsVoicePtr> voices;
    std::vector<bool> listening;

    // The 24-hour sleep outlasts any test, so these tasks effectively never complete.
    static QCoro::Task<> hang() { co_await QCoro::sleepFor(24h); }

    // The returned lambda captures this, so the Actions must outlive the controller that holds it.
    MouthAndEarsConfigWidgetController::SpeedChangeAction speed() {
        return [this](double value) {
            speeds.push_back(value);
            return hang();
        };
    }
    MouthAndEarsConfigWidgetController::VoiceChangeAction voice() {
        return [this](TtsVoicePtr value) {
            voices.push_back(value);
            return hang();
        };
    }
    MouthAndEarsConfigWidgetController::ListeningChangeAction listen() {
        return [this](bool value) {
            listening.push_back(value);
            return hang();
        };
    }
};

struct Dialog {
    // Declared before controller because its constructor reads voices. actions is also declared
    // first, so it is destroyed after the controller.
    std::vector<TtsVoicePtr> voices{voiceNamed("Amy"), voiceNamed("Joe"), voiceNamed("Kim")};
    Actions actions;
    std::unique_ptr<MouthAndEarsConfigWidgetController> controller;

    Dialog(TtsVoicePtr current, double speed)
        : controller(std::make_unique<MouthAndEarsConfigWidgetController>(voices, actions.speed(), actions.voice(),
                                                                           std::move(current), speed,
                                                                           actions.listen(), true)) {}
};

} // namespace

TEST(MouthAndEarsConfigWidgetController, CopiesTheCurrentSpeedAndVoice) {
    struct Case {
        int currentVoice; // -1: none
        double speed;
        int shownVoice;
        QString speedText;
    };
    // Speed text rounds to two decimals, so 0.455 shows "0.46", while speed() keeps 0.455
    // unsnapped. The last constructor argument is true only when no voice is current, which varies
    // the listening choice across cases.
    for (const Case& c : std::vector<Case>{{1, 0.4, 1, "0.40"}, {-1, 0.1, -1, "0.10"}, {2, 1.0, 2, "1.00"},
                                           {0, 0.455, 0, "0.46"}}) {
        std::vector<TtsVoicePtr> voices{voiceNamed("Amy"), voiceNamed("Joe"), voiceNamed("Kim")};
        Actions actions;
        const TtsVoicePtr current = c.currentVoice < 0 ? nullptr : voices[std::size_t(c.currentVoice)];
        MouthAndEarsConfigWidgetController controller(voices, actions.speed(), actions.voice(), current, c.speed,
                                                      actions.listen(), c.currentVoice < 0);
        EXPECT_EQ(controller.voiceNames(), (QStringList{"Amy", "Joe", "Kim"}));
        EXPECT_EQ(controller.voiceIndex(), c.shownVoice) << c.currentVoice;
        EXPECT_EQ(controller.voice(), current);
        EXPECT_DOUBLE_EQ(controller.speed(), c.speed);
        EXPECT_EQ(controller.speedText(), c.speedText) << c.speed;
        EXPECT_EQ(controller.listenOnlyWhileISpeak(), c.currentVoice < 0);
        // Construction alone starts no action.
        EXPECT_TRUE(actions.speeds.empty());
        EXPECT_TRUE(actions.voices.empty());
        EXPECT_TRUE(actions.listening.empty());
    }
}

TEST(MouthAndEarsConfigWidgetController, AVoiceNotInTheListShowsNothing) {
    Actions actions;
    MouthAndEarsConfigWidgetController controller({voiceNamed("Amy")}, actions.speed(), actions.voice(),
                                                  voiceNamed("Amy"), 0.4, actions.listen(), true);
    EXPECT_EQ(controller.voiceIndex(), -1); // same name, another voice: voices compare by identity
    EXPECT_EQ(controller.voice(), nullptr);
}

// The step size is (1.0 - 0.1) / 50 = 0.018.
TEST(MouthAndEarsConfigWidgetController, SliderHasFiftyEqualStepsFromSlowestToFastest) {
    EXPECT_DOUBLE_EQ(MouthAndEarsConfigWidgetController::minSpeed(), 0.1);
    EXPECT_DOUBLE_EQ(MouthAndEarsConfigWidgetController::maxSpeed(), 1.0);
    EXPECT_DOUBLE_EQ(MouthAndEarsConfigWidgetController::speedStepSize(), 0.018);
    struct Case {
        double speed;
        int step;
        double snapped;
    };
    // stepOf rounds (speed - 0.1) / 0.018 to the nearest step and clamps to 0..50. For example,
    // 1.7 gives 50, while 0.0 and NaN both give 0.
    for (const Case& c : std::vector<Case>{{0.1, 0, 0.1},
                                           {1.0, 50, 1.0},
                                           {0.4, 17, 0.406}, // 16.67 steps rounds up
                                           {0.118, 1, 0.118},
                                           {0.126, 1, 0.118}, // 1.44 steps rounds down
                                           {0.128, 2, 0.136}, // 1.56 steps rounds up
                                           {0.0, 0, 0.1},
                                           {1.7, 50, 1.0},
                                           {std::nan(""), 0, 0.1}}) {
        // 0.4 gives 0.3 / 0.018 = 16.67, which rounds to step 17. speedOfStep(17) is then 0.1 + 17
        // × 0.018 = 0.406.
        EXPECT_EQ(MouthAndEarsConfigWidgetController::stepOf(c.speed), c.step) << c.speed;
        // Exactly the double nearest to the step's decimal value, as stored in the preferences.
        EXPECT_EQ(MouthAndEarsConfigWidgetController::speedOfStep(c.step), c.snapped) << c.step;
    }
    // Every step from 0 to 50 survives the round trip through speedOfStep and back.
    for (int step = 0; step <= MouthAndEarsConfigWidgetController::kSpeedSteps; ++step)
        EXPECT_EQ(MouthAndEarsConfigWidgetController::stepOf(MouthAndEarsConfigWidgetController::speedOfStep(step)),
                  step);
}

TEST(MouthAndEarsConfigWidgetController, EveryMoveStartsTheSpeedActionWithoutWaitingForIt) {
    Dialog dialog(nullptr, 0.4);
    QSignalSpy speedChanges(dialog.controller.get(), &MouthAndEarsConfigWidgetController::speedChanged);
    struct Move {
        double value;
        double speed;
        QString text;
    };
    // 0.5 gives 22.2, so step 22 and speed 0.496. 0.51 gives 22.78, so step 23 and speed 0.514.
    // 0.9995 rounds to step 50, so speed 1.0.
    const std::vector<Move> moves{{0.5, 0.496, "0.50"}, {0.51, 0.514, "0.51"}, {0.9995, 1.0, "1.00"},
                                  {0.1, 0.1, "0.10"}};
    std::vector<double> expectedSpeeds;
    for (const Move& move : moves) {
        dialog.controller->moveSlider(move.value); // the earlier actions never completed
        expectedSpeeds.push_back(move.speed);
        EXPECT_EQ(dialog.controller->speed(), move.speed) << move.value;
        EXPECT_EQ(dialog.controller->speedText(), move.text) << move.value;
    }
    EXPECT_EQ(dialog.actions.speeds, expectedSpeeds);
    // Each move lands on a different step, so each signals once.
    EXPECT_EQ(speedChanges.count(), int(moves.size()));
    EXPECT_TRUE(dialog.actions.voices.empty());
}

TEST(MouthAndEarsConfigWidgetController, AMoveWithinTheSameStepSignalsNothingButStillApplies) {
    // 0.496 is step 22, and 0.4999 gives 0.3999 / 0.018 = 22.2, also step 22. No signal fires, but
    // the action still runs with the snapped 0.496.
    Dialog dialog(nullptr, 0.496);
    QSignalSpy speedChanges(dialog.controller.get(), &MouthAndEarsConfigWidgetController::speedChanged);
    dialog.controller->moveSlider(0.4999);
    EXPECT_EQ(speedChanges.count(), 0);
    EXPECT_EQ(dialog.actions.speeds, std::vector<double>{0.496});
}

TEST(MouthAndEarsConfigWidgetController, AFailingSpeedActionLeavesTheDialogUsable) {
    int calls = 0;
    MouthAndEarsConfigWidgetController controller(
        {}, [&calls](double) -> QCoro::Task<> {
            ++calls;
            throw Exception("engine gone");
            // co_return makes the lambda a coroutine, so the throw ends inside the returned task
            // rather than escaping from the call.
            co_return;
        },
        [](TtsVoicePtr) -> QCoro::Task<> { co_return; }, nullptr, 0.4,
        [](bool) -> QCoro::Task<> { co_return; }, true);
    controller.moveSlider(0.2);
    controller.moveSlider(0.3);
    EXPECT_EQ(calls, 2);
    // Both failed actions still ran, and the speed moved anyway: 0.3 gives 0.2 / 0.018 = 11.1, so
    // step 11 and speed 0.298.
    EXPECT_EQ(controller.speed(), 0.298);
}

TEST(MouthAndEarsConfigWidgetController, ChoosingAVoiceStartsTheVoiceActionAndShowsIt) {
    Dialog dialog(nullptr, 0.4);
    QSignalSpy voiceChanges(dialog.controller.get(), &MouthAndEarsConfigWidgetController::voiceIndexChanged);
    struct Choice {
        int index;
        int shown;      // voiceIndex afterwards
        int actionCalls;  // voice actions started so far
        int signalCount; // voiceIndexChanged so far
    };
    // Choosing 0 a second time runs the action again without a signal. Indices 3 and -1 fall
    // outside the three voices, so they start nothing and leave index 0 shown.
    for (const Choice& c : std::vector<Choice>{{2, 2, 1, 1}, {0, 0, 2, 2}, {0, 0, 3, 2}, {3, 0, 3, 2}, {-1, 0, 3, 2}}) {
        dialog.controller->chooseVoice(c.index);
        EXPECT_EQ(dialog.controller->voiceIndex(), c.shown) << c.index;
        ASSERT_EQ(int(dialog.actions.voices.size()), c.actionCalls) << c.index;
        EXPECT_EQ(voiceChanges.count(), c.signalCount) << c.index;
        if (c.index >= 0 && c.index < 3) {
            EXPECT_EQ(dialog.actions.voices.back(), dialog.voices[std::size_t(c.index)]);
        }
    }
    EXPECT_EQ(dialog.controller->voice(), dialog.voices[0]);
    EXPECT_TRUE(dialog.actions.speeds.empty());
}

TEST(MouthAndEarsConfigWidgetController, WithoutAChosenVoiceTheBoxSaysTheDefaultSpeaks) {
    Dialog dialog(nullptr, 0.4);
    EXPECT_EQ(dialog.controller->voiceIndex(), -1);
    // With no voice at index, the box reads "Default voice" and offers no variants.
    EXPECT_EQ(dialog.controller->voiceText(), "Default voice");
    EXPECT_EQ(dialog.controller->variantNames(), QStringList());
    EXPECT_EQ(dialog.controller->variantIndex(), -1);
    EXPECT_FALSE(dialog.controller->hasVariants());
    QSignalSpy voiceChanges(dialog.controller.get(), &MouthAndEarsConfigWidgetController::voiceIndexChanged);
    dialog.controller->chooseVoice(1);
    EXPECT_EQ(dialog.controller->voiceText(), "Joe");
    EXPECT_EQ(voiceChanges.count(), 1);
}

// speech-dispatcher lists each espeak-ng variant as a voice "<base voice>+<variant>".
TEST(MouthAndEarsConfigWidgetController, GroupsEachBaseVoiceWithItsVariants) {
    const std::vector<TtsVoicePtr> voices{voiceNamed("Spanish (Spain)+Adam", "es-ES"),
                                          voiceNamed("Spanish (Spain)", "es-ES"),
                                          voiceNamed("Spanish (Latin America)", "es-419"),
                                          voiceNamed("Spanish (Spain)+Alex", "es-ES")};
    Actions actions;
    // Opens on voices[3], the Alex variant of Spanish (Spain).
    MouthAndEarsConfigWidgetController controller(voices, actions.speed(), actions.voice(), voices[3], 0.4,
                                                  actions.listen(), true);
    QSignalSpy voiceChanges(&controller, &MouthAndEarsConfigWidgetController::voiceIndexChanged);
    QSignalSpy variantChanges(&controller, &MouthAndEarsConfigWidgetController::variantIndexChanged);
    // Base voices appear once each, in order of first appearance, with their variants folded in.
    EXPECT_EQ(controller.voiceNames(), (QStringList{"Spanish (Spain)", "Spanish (Latin America)"}));

    struct Step {
        const char* what;
        std::function<void()> choose;
        TtsVoicePtr applied; // null: no voice action
        QString shown;
        QStringList variants;
        int variantIndex;
        int voiceSignals;
        int variantSignals;
    };
    // "Standard" stands for the base voice; the variants follow in list order.
    const QStringList spainVariants{"Standard", "Adam", "Alex"};
    // Choosing the same base voice keeps the Adam variant and reapplies it. A different base voice
    // falls back to its standard voice, and so does returning to Spain, where Adam is not
    // restored.
    const std::vector<Step> steps{
        {"as opened", [] {}, nullptr, "Spanish (Spain)", spainVariants, 2, 0, 0},
        {"another variant", [&] { controller.chooseVariant(1); }, voices[0], "Spanish (Spain)", spainVariants, 1, 0, 1},
        {"the same base voice keeps the variant", [&] { controller.chooseVoice(0); }, voices[0], "Spanish (Spain)",
         spainVariants, 1, 0, 1},
        {"another base voice", [&] { controller.chooseVoice(1); }, voices[2], "Spanish (Latin America)",
         {"Standard"}, 0, 1, 2},
        {"a variant it lacks", [&] { controller.chooseVariant(1); }, nullptr, "Spanish (Latin America)", {"Standard"},
         0, 1, 2},
        {"back to the standard voice", [&] { controller.chooseVoice(0); }, voices[1], "Spanish (Spain)",
         spainVariants, 0, 2, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t actionsBefore = actions.voices.size();
        step.choose();
        // A null applied means the step must start no voice action.
        if (step.applied) {
            ASSERT_EQ(actions.voices.size(), actionsBefore + 1);
            EXPECT_EQ(actions.voices.back(), step.applied);
            EXPECT_EQ(controller.voice(), step.applied);
        } else {
            EXPECT_EQ(actions.voices.size(), actionsBefore);
        }
        EXPECT_EQ(controller.voiceText(), step.shown);
        EXPECT_EQ(controller.variantNames(), step.variants);
        EXPECT_EQ(controller.variantIndex(), step.variantIndex);
        // True only when the base voice has more than the standard entry.
        EXPECT_EQ(controller.hasVariants(), step.variants.size() > 1);
        EXPECT_EQ(voiceChanges.count(), step.voiceSignals);
        EXPECT_EQ(variantChanges.count(), step.variantSignals);
    }
}

TEST(MouthAndEarsConfigWidgetController, SwitchingTheListeningChoiceStartsItsActionOnlyOnAChange) {
    Dialog dialog(nullptr, 0.4);
    QSignalSpy changes(dialog.controller.get(), &MouthAndEarsConfigWidgetController::listenOnlyWhileISpeakChanged);
    // The controller opens with true, so the first false is a change, the second is not, and true
    // is a change again: two actions and two signals.
    for (const bool on : {false, false, true}) {
        dialog.controller->chooseListenOnlyWhileISpeak(on);
        EXPECT_EQ(dialog.controller->listenOnlyWhileISpeak(), on);
    }
    EXPECT_EQ(dialog.actions.listening, (std::vector<bool>{false, true}));
    EXPECT_EQ(changes.count(), 2);
}
