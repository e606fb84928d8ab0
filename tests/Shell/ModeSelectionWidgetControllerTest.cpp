#include "Shell/ModeSelectionWidgetController.h"
#include "support/MemoryPreferences.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvalo;
using orvalo::test::MemoryPreferences;

namespace {

class FixedVersion : public AppVersion {
public:
    std::string installedVersion() const override { return "0.5.14"; }
};

struct Opened {
    std::string mode;
    std::string learningLang;
    std::string knownLang;
};

struct Fixture {
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    FixedVersion version;
    std::vector<Opened> opened;

    std::unique_ptr<ModeSelectionWidgetController> make(const std::string& locale = "en_US") {
        ModeSelectionWidgetController::Actions actions{
            [this](std::string learning, std::string known) { opened.push_back({"student", learning, known}); },
            [this](std::string learning, std::string known) { opened.push_back({"teacher", learning, known}); },
            [this] { opened.push_back({"profile", "", ""}); }};
        return std::make_unique<ModeSelectionWidgetController>(prefs, locale, version, std::move(actions));
    }
};

} // namespace

TEST(ModeSelectionWidgetController, KnownLanguageOfTheSystemLocale) {
    const std::pair<std::string, std::string> cases[] = {
        {"de_DE", "de"}, {"de-DE", "de"}, {"en_US", "en"}, {"PT_br", "pt"}, {"es", "es"},
        {"fr_FR", "pl"}, {"C", "pl"},     {"", "pl"},      {"dee_DE", "pl"},
    };
    for (const auto& [locale, known] : cases)
        EXPECT_EQ(ModeSelectionWidgetController::knownLangForLocale(locale), known) << locale;
}

TEST(ModeSelectionWidgetController, FirstStartStoresEnglishAndTheLocalesLanguage) {
    for (const auto& [locale, known] : {std::pair{"de_DE", "de"}, {"fr_FR", "pl"}, {"en_GB", "en"}}) {
        Fixture fixture;
        const auto controller = fixture.make(locale);
        EXPECT_EQ(controller->learningLang(), "en") << locale;
        EXPECT_EQ(controller->knownLang(), known) << locale;
        EXPECT_EQ(fixture.prefs->strings, (std::map<std::string, std::string>{{"learningLang", "en"},
                                                                             {"knownLang", known}}));
    }
}

TEST(ModeSelectionWidgetController, StoredChoicesWinOverTheLocale) {
    Fixture fixture;
    fixture.prefs->strings = {{"learningLang", "pt"}, {"knownLang", "es"}};
    const auto controller = fixture.make("de_DE");
    EXPECT_EQ(controller->learningLang(), "pt");
    EXPECT_EQ(controller->knownLang(), "es");
    EXPECT_EQ(controller->learningLangIndex(), 3);
    EXPECT_EQ(controller->knownLangIndex(), 1);
}

TEST(ModeSelectionWidgetController, AStoredCodeOutsideTheTableCountsAsAbsent) {
    Fixture fixture;
    fixture.prefs->strings = {{"learningLang", "xx"}, {"knownLang", ""}};
    const auto controller = fixture.make("de_DE");
    EXPECT_EQ(controller->learningLang(), "en");
    EXPECT_EQ(controller->knownLang(), "de");
    EXPECT_EQ(fixture.prefs->strings["learningLang"], "en");
}

TEST(ModeSelectionWidgetController, ShowsTheTableAndTheVersion) {
    Fixture fixture;
    const auto controller = fixture.make();
    EXPECT_EQ(controller->languageNames(),
              (QStringList{"English", "Spanish", "German", "Portuguese", "Polski"}));
    EXPECT_EQ(controller->versionText(), "0.5.14");
}

TEST(ModeSelectionWidgetController, AChoiceIsStoredThenShownOnce) {
    Fixture fixture;
    const auto controller = fixture.make("pl_PL");
    QSignalSpy learning(controller.get(), &ModeSelectionWidgetController::learningLangChanged);
    QSignalSpy known(controller.get(), &ModeSelectionWidgetController::knownLangChanged);

    controller->chooseLearningLang(2);
    controller->chooseLearningLang(2);
    controller->chooseKnownLang(2);
    controller->chooseKnownLang(7);
    controller->chooseKnownLang(-1);

    EXPECT_EQ(controller->learningLang(), "de");
    EXPECT_EQ(controller->knownLang(), "de") << "nothing keeps the two languages apart";
    EXPECT_EQ(learning.count(), 1);
    EXPECT_EQ(known.count(), 1);
    EXPECT_EQ(fixture.prefs->strings["learningLang"], "de");
    EXPECT_EQ(fixture.prefs->strings["knownLang"], "de");
}

TEST(ModeSelectionWidgetController, AChoiceThatCannotBeStoredIsStillShown) {
    Fixture fixture;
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
    controller->chooseLearningLang(1);
    controller->openStudentMode();
    controller->openTeacherMode();
    controller->openProfile();
    ASSERT_EQ(fixture.opened.size(), 3u);
    EXPECT_EQ(fixture.opened[0].mode, "student");
    EXPECT_EQ(fixture.opened[0].learningLang, "es");
    EXPECT_EQ(fixture.opened[0].knownLang, "de");
    EXPECT_EQ(fixture.opened[1].mode, "teacher");
    EXPECT_EQ(fixture.opened[1].learningLang, "es");
    EXPECT_EQ(fixture.opened[2].mode, "profile");
}
