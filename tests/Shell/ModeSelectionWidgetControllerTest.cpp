/*
 * Checks how the home screen controller picks, stores and offers the learning and known languages.
 * A Fixture builds the controller over in-memory preferences and a fixed app version, with action
 * callbacks that log which mode was opened and with which pair, so tests can read both the stored
 * strings and the opened list. The cases run from locale mapping and first-start defaults, through
 * stored choices and index-based choices with their change signals, to the rule that one language
 * on both sides shuts every mode but the profile. The last two tests drive the screen inside a
 * ScreenFrame and count phrases due today from a recorded practice log.
 */
#include "Shell/ModeSelectionWidgetController.h"
#include "Shell/ProfilePageController.h"
#include "TalkStateMachine/TalkFakes.h"
#include "support/FakeIdentityService.h"
#include "support/PracticeEventOf.h"
#include "support/MemoryPreferences.h"
#include "support/SpeechFakes.h"
#include "support/ScreenFrame.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::FakeIdentityService;
using orvalo::test::MemoryPreferences;
using orvalo::test::practiceEventOf;
using orvalo::test::ScreenFrame;

namespace {

// Pins the installed version so versionText can be compared with a known string.
class FixedVersion : public AppVersion {
public:
    std::string installedVersion() const override { return "0.5.14"; }
};

// One entry per action call; the profile action has no language pair, so both its language fields
// stay empty.
struct Opened {
    std::string mode;
    std::string learningLang;
    std::string knownLang;
};

struct Fixture {
    // Shared with the controller, so a test can seed strings before make and inspect afterwards
    // what the controller wrote.
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    FixedVersion version;
    std::vector<Opened> opened;

    // The controller reads the preferences when it is built, so any seeding must come before this
    // call; the default locale makes English the known language.
    std::unique_ptr<ModeSelectionWidgetController> make(const std::string& locale = "en_US") {
        // The four callbacks are given in the order student, teacher, profile, progress, and each
        // tags its entry with that mode name.
        ModeSelectionWidgetController::Actions actions{
            [this](std::string learning, std::string known) { opened.push_back({"student", learning, known}); },
            [this](std::string learning, std::string known) { opened.push_back({"teacher", learning, known}); },
            [this] { opened.push_back({"profile", "", ""}); },
            [this](std::string learning, std::string known) { opened.push_back({"progress", learning, known}); }};
        return std::make_unique<ModeSelectionWidgetController>(prefs, locale, version, std::move(actions));
    }
};

} // namespace

TEST(ModeSelectionWidgetController, KnownLanguageOfTheSystemLocale) {
    // Only the language part before an underscore, dash or dot counts, and its case is ignored, as
    // PT_br gives pt; a language outside the table, such as fr or the three-letter dee, gives pl,
    // while C, POSIX and the empty locale give en.
    const std::pair<std::string, std::string> cases[] = {
        {"de_DE", "de"}, {"de-DE", "de"}, {"de_DE.UTF-8", "de"}, {"en_US", "en"}, {"PT_br", "pt"},
        {"es", "es"},    {"fr_FR", "pl"}, {"dee_DE", "pl"},      {"C", "en"},     {"C.UTF-8", "en"},
        {"POSIX", "en"}, {"", "en"},
    };
    for (const auto& [locale, known] : cases)
        EXPECT_EQ(ModeSelectionWidgetController::knownLangForLocale(locale), known) << locale;
}

TEST(ModeSelectionWidgetController, FirstStartStoresTheLocalesLanguageAndAnotherToLearn) {
    struct Case {
        std::string locale;
        std::string known;
        std::string learning;
    };
    // The learning default is en unless the known language is already en, in which case it is es,
    // so the pair never starts equal; for example en_GB gives known en and learning es, and both
    // are written to the preferences.
    const Case cases[] = {
        {"de_DE", "de", "en"}, {"fr_FR", "pl", "en"}, {"en_GB", "en", "es"}, {"C", "en", "es"}};
    for (const Case& each : cases) {
        Fixture fixture;
        const auto controller = fixture.make(each.locale);
        EXPECT_EQ(controller->learningLang().toStdString(), each.learning) << each.locale;
        EXPECT_EQ(controller->knownLang().toStdString(), each.known) << each.locale;
        EXPECT_TRUE(controller->modesAvailable()) << each.locale;
        EXPECT_EQ(fixture.prefs->strings, (std::map<std::string, std::string>{{"learningLang", each.learning},
                                                                             {"knownLang", each.known}}))
            << each.locale;
    }
}

TEST(ModeSelectionWidgetController, AStoredLearningLanguageIsKeptWhateverTheLocale) {
    Fixture fixture;
    // Only learningLang is stored; knownLang comes from en_US, which also gives en, and the
    // controller keeps the stored learning choice even though the two now match.
    fixture.prefs->strings = {{"learningLang", "en"}};
    const auto controller = fixture.make("en_US");
    EXPECT_EQ(controller->learningLang(), "en");
    EXPECT_EQ(controller->knownLang(), "en");
    EXPECT_FALSE(controller->modesAvailable()) << "the screen says so rather than changing a stored choice";
}

TEST(ModeSelectionWidgetController, StoredChoicesWinOverTheLocale) {
    Fixture fixture;
    fixture.prefs->strings = {{"learningLang", "pt"}, {"knownLang", "es"}};
    const auto controller = fixture.make("de_DE");
    EXPECT_EQ(controller->learningLang(), "pt");
    EXPECT_EQ(controller->knownLang(), "es");
    // Indices follow the language table: English 0, Spanish 1, German 2, Portuguese 3, Polish 4.
    EXPECT_EQ(controller->learningLangIndex(), 3);
    EXPECT_EQ(controller->knownLangIndex(), 1);
}

TEST(ModeSelectionWidgetController, AStoredCodeOutsideTheTableCountsAsAbsent) {
    Fixture fixture;
    // xx is not in the table and the empty known code counts as missing, so both fall back to the
    // de_DE defaults, and the learning default is written over xx.
    fixture.prefs->strings = {{"learningLang", "xx"}, {"knownLang", ""}};
    const auto controller = fixture.make("de_DE");
    EXPECT_EQ(controller->learningLang(), "en");
    EXPECT_EQ(controller->knownLang(), "de");
    EXPECT_EQ(fixture.prefs->strings["learningLang"], "en");
}

TEST(ModeSelectionWidgetController, ShowsTheTableAndTheVersion) {
    Fixture fixture;
    const auto controller = fixture.make();
    // The names come in table order, the same order the choose methods index into.
    EXPECT_EQ(controller->languageNames(),
              (QStringList{"English", "Spanish", "German", "Portuguese", "Polish"}));
    EXPECT_EQ(controller->versionText(), "0.5.14");
}

TEST(ModeSelectionWidgetController, AChoiceIsStoredThenShownOnce) {
    Fixture fixture;
    // pl_PL starts the pair at known pl and learning en.
    const auto controller = fixture.make("pl_PL");
    QSignalSpy learning(controller.get(), &ModeSelectionWidgetController::learningLangChanged);
    QSignalSpy known(controller.get(), &ModeSelectionWidgetController::knownLangChanged);

    // The second choice of index 2 changes nothing, and 7 and -1 lie outside the five-entry table
    // and are ignored, so each spy records exactly one signal.
    controller->chooseLearningLang(2);
    controller->chooseLearningLang(2);
    controller->chooseKnownLang(2);
    controller->chooseKnownLang(7);
    controller->chooseKnownLang(-1);

    EXPECT_EQ(controller->learningLang(), "de");
    EXPECT_EQ(controller->knownLang(), "de") << "a choice is free, so that the two can be swapped";
    EXPECT_EQ(learning.count(), 1);
    EXPECT_EQ(known.count(), 1);
    EXPECT_EQ(fixture.prefs->strings["learningLang"], "de");
    EXPECT_EQ(fixture.prefs->strings["knownLang"], "de");
}

TEST(ModeSelectionWidgetController, AChoiceThatCannotBeStoredIsStillShown) {
    Fixture fixture;
    // With every write failing, even the first-start defaults never reach the map, yet the
    // in-memory choice still changes and is shown.
    fixture.prefs->failWrites = true;
    const auto controller = fixture.make("de_DE");
    EXPECT_EQ(controller->knownLang(), "de");
    controller->chooseLearningLang(1);
    EXPECT_EQ(controller->learningLang(), "es");
    EXPECT_TRUE(fixture.prefs->strings.empty());
}

TEST(ModeSelectionWidgetController, ButtonsOpenTheModesWithTheCurrentLanguages) {
    Fixture fixture;
    const auto controller = fixture.make("de_DE");
    // Index 1 is Spanish, so every action that takes languages receives learning es and known de
    // from the locale.
    controller->chooseLearningLang(1);
    controller->openStudentMode();
    controller->openTeacherMode();
    controller->openProfile();
    controller->openProgress();
    // Entries are appended in call order, one per action.
    ASSERT_EQ(fixture.opened.size(), 4u);
    EXPECT_EQ(fixture.opened[0].mode, "student");
    EXPECT_EQ(fixture.opened[0].learningLang, "es");
    EXPECT_EQ(fixture.opened[0].knownLang, "de");
    EXPECT_EQ(fixture.opened[1].mode, "teacher");
    EXPECT_EQ(fixture.opened[1].learningLang, "es");
    EXPECT_EQ(fixture.opened[2].mode, "profile");
    EXPECT_EQ(fixture.opened[3].mode, "progress");
    EXPECT_EQ(fixture.opened[3].learningLang, "es");
    EXPECT_EQ(fixture.opened[3].knownLang, "de");
}

TEST(ModeSelectionWidgetController, OneLanguageOnBothSidesClosesTheModesAndSaysWhy) {
    Fixture fixture;
    const auto controller = fixture.make("de_DE");
    QSignalSpy available(controller.get(), &ModeSelectionWidgetController::modesAvailableChanged);
    ASSERT_TRUE(controller->modesAvailable());
    EXPECT_TRUE(controller->languageProblem().isEmpty());

    // German at index 2 matches the de_DE known language, so the pair becomes equal.
    controller->chooseLearningLang(2);
    EXPECT_FALSE(controller->modesAvailable());
    EXPECT_EQ(controller->languageProblem(),
              "The known and the learning language are the same: choose another language to learn.");
    // Repeating the same choice is a no-op; while the modes are closed only the profile action
    // reaches the log.
    controller->chooseLearningLang(2);
    controller->openStudentMode();
    controller->openTeacherMode();
    controller->openProgress();
    controller->openProfile();
    ASSERT_EQ(fixture.opened.size(), 1u);
    EXPECT_EQ(fixture.opened[0].mode, "profile");

    // Swapping the two passes through the same language on both sides.
    controller->chooseKnownLang(0);
    EXPECT_TRUE(controller->modesAvailable());
    EXPECT_TRUE(controller->languageProblem().isEmpty());
    // Known en with learning de already reopened the modes; moving known to pt keeps them open, so
    // availability changed twice in all: off at German, on at English.
    controller->chooseKnownLang(3);
    EXPECT_EQ(available.count(), 2) << "only a change of availability is signalled";
    controller->openStudentMode();
    ASSERT_EQ(fixture.opened.size(), 2u);
    EXPECT_EQ(fixture.opened[1].learningLang, "de");
    EXPECT_EQ(fixture.opened[1].knownLang, "pt");
}

TEST(ModeSelectionWidgetController, BackOnTopItShowsWhatTheProfileCleared) {
    Fixture fixture;
    // Seeding pt and es makes the state after clearing differ from the starting one.
    fixture.prefs->strings = {{"learningLang", "pt"}, {"knownLang", "es"}};
    ScreenFrame frame;
    auto made = fixture.make("de_DE");
    // A QPointer is kept because ownership of the controller moves into the navigator with the
    // push.
    QPointer<ModeSelectionWidgetController> home = made.get();
    QSignalSpy learning(home.data(), &ModeSelectionWidgetController::learningLangChanged);
    QSignalSpy known(home.data(), &ModeSelectionWidgetController::knownLangChanged);
    frame.navigator.push({QStringLiteral("ModeSelectionWidget"), std::move(made)});
    ASSERT_NE(frame.shown("knownLangBox"), nullptr);

    auto madeProfile = std::make_unique<ProfilePageController>(std::make_shared<FakeIdentityService>(), fixture.prefs,
                                                                std::make_shared<QuickScreenDialogs>(),
                                                                ProfilePageController::Actions{[] {}, [] {}, [] {}, [] {}});
    QPointer<ProfilePageController> profile = madeProfile.get();
    frame.navigator.push({QStringLiteral("ProfilePage"), std::move(madeProfile)});
    ASSERT_NE(frame.shown("clearLocalDataButton"), nullptr);
    // Clearing asks for confirmation in a dialog; after yes the profile's notice marks the end of
    // clearing, and Back pops the profile page so the home screen is on top again.
    profile->clearLocalData();
    QQuickItem* yes = frame.shown("yesButton");
    ASSERT_NE(yes, nullptr);
    frame.click(yes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !profile->notice().isEmpty(); }));
    frame.click(frame.shown("backButton"));

    // Back on top, the home screen rereads the emptied preferences, falls back to the de_DE
    // defaults and writes them; each language signal fires once and the combo boxes show the new
    // names.
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->knownLang() == "de"; }));
    EXPECT_EQ(home->learningLang(), "en");
    EXPECT_EQ(frame.shown("knownLangBox")->property("displayText").toString(), "German");
    EXPECT_EQ(frame.shown("learningLangBox")->property("displayText").toString(), "English");
    EXPECT_EQ(fixture.prefs->strings, (std::map<std::string, std::string>{{"learningLang", "en"},
                                                                         {"knownLang", "de"}}));
    EXPECT_EQ(learning.count(), 1);
    EXPECT_EQ(known.count(), 1);
}

TEST(ModeSelectionWidgetController, ShowsThePairsPhrasesDueTodayAndCountsAgainOnReturn) {
    Fixture fixture;
    fixture.prefs->strings = {{"learningLang", "en"}, {"knownLang", "pl"}};
    // The log and the manual clock are shared with the ReviewAgenda, so an event recorded later is
    // seen the next time the count is taken.
    auto practice = std::make_shared<orvalo::test::RecordedPractice>();
    auto clock = std::make_shared<orvalo::test::ManualClock>();
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
    clock->ms = now.toMSecsSinceEpoch();
    // By hand, each phrase is due a day after its answer.
    practice->record(practiceEventOf("colours", "Sky?", AnswerWay::SelectedByHand, now.addDays(-3)));
    practice->record(practiceEventOf("colours", "Grass?", AnswerWay::SelectedByHand, now.addDays(-1).addSecs(3600))); // later today
    practice->record(practiceEventOf("colours", "Sun?", AnswerWay::SelectedByHand, now)); // tomorrow
    practice->record(practiceEventOf("farben", "Himmel?", AnswerWay::SelectedByHand, now.addDays(-3), "de", "pl"));
    const auto screen = std::make_unique<ModeSelectionWidgetController>(
        fixture.prefs, "en_US", fixture.version, ModeSelectionWidgetController::Actions{},
        std::make_shared<ReviewAgenda>(practice, clock));
    QSignalSpy changed(screen.get(), &ModeSelectionWidgetController::dueTodayCountChanged);
    // Sky? was due two days ago and Grass? is due an hour from now, still today, so both count;
    // Sun? is due tomorrow and Himmel? belongs to the de/pl pair, giving 2.
    EXPECT_EQ(screen->dueTodayCount(), 2);

    // With German as the learning language only Himmel? is due, and switching back gives 2 again,
    // one count signal per change.
    screen->chooseLearningLang(2); // German
    EXPECT_EQ(screen->dueTodayCount(), 1);
    screen->chooseLearningLang(0);
    EXPECT_EQ(screen->dueTodayCount(), 2);
    EXPECT_EQ(changed.count(), 2);

    practice->record(practiceEventOf("colours", "Moon?", AnswerWay::SelectedByHand, now.addDays(-2))); // practised in student mode
    // The new answer is only counted when reloadPreferences takes the count again; Moon?, answered
    // two days ago, is due, making 3 and a third signal.
    screen->reloadPreferences();
    EXPECT_EQ(screen->dueTodayCount(), 3);
    EXPECT_EQ(changed.count(), 3);
}
