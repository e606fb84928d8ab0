/*
 * Checks the pure conversions of the speech platform layer with tables of cases. It covers how a
 * state, busy flag and level become the status caption, icon and level bar, and the speech-rate,
 * locale-name and PCM level conversions. It also checks that typed preferences survive a round
 * trip through a settings file, and how speech-dispatcher voices map to spoken languages and are
 * grouped in a list.
 */
#include "MouthAndEars/MouthAndEarsStatus.h"
#include "Support/Exception.h"
#include "platform/QSettingsPreferences.h"
#include "platform/QtAudioRecorder.h"
#include "platform/QtSpeechSynthesizer.h"
#include "platform/SpeechDispatcherVoiceList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace orvalo;

TEST(MouthAndEarsStatus, ShowsStateAndLevel) {
    struct Case {
        MouthAndEarsState state;
        bool busy;
        double levelDb;
        std::string caption;
        std::string iconColor;
        double barFraction;
        std::string barColor;
    };
    // A NaN level, like any level at or below the bottom of the scale, gives an empty grey bar.
    const double nan = std::nan("");
    // The fractions fit a linear scale from -60 to 0 dB, clamped at both ends. For example, -20
    // gives 40/60 = 2/3, -3 gives 57/60 = 0.95, -70 gives 0 and 5 gives 1. Being busy changes the
    // caption and icon colour, not the bar. Only Listening shows a bar at all.
    const std::vector<Case> cases{
        {MouthAndEarsState::Listening, false, -20, "Listening", "green", 2.0 / 3.0, "yellow"},
        {MouthAndEarsState::Listening, true, -3, "Busy", "red", 0.95, "red"},
        {MouthAndEarsState::Listening, false, -70, "Listening", "green", 0.0, "grey"},
        {MouthAndEarsState::Listening, false, -40, "Listening", "green", 1.0 / 3.0, "green"},
        {MouthAndEarsState::Listening, false, 5, "Listening", "green", 1.0, "red"},
        {MouthAndEarsState::Listening, false, nan, "Listening", "green", 0.0, "grey"},
        {MouthAndEarsState::Speaking, false, -10, "Speaking", "green", 0.0, "grey"},
        {MouthAndEarsState::Initializing, false, -10, "Stopped", "grey", 0.0, "grey"},
        {MouthAndEarsState::Stopped, true, -10, "Stopped", "grey", 0.0, "grey"},
    };
    for (const auto& testCase : cases) {
        const auto status = MouthAndEarsStatus::of(testCase.state, testCase.busy, testCase.levelDb);
        EXPECT_EQ(status.caption, testCase.caption) << testCase.levelDb;
        EXPECT_EQ(status.iconColor, testCase.iconColor) << testCase.caption;
        EXPECT_NEAR(status.barFraction, testCase.barFraction, 1e-9) << testCase.levelDb;
        EXPECT_EQ(status.barColor, testCase.barColor) << testCase.levelDb;
    }
    // The icon follows the state alone: a busy listener still shows the microphone.
    EXPECT_EQ(MouthAndEarsStatus::of(MouthAndEarsState::Speaking, false, 0).icon, "speaker");
    EXPECT_EQ(MouthAndEarsStatus::of(MouthAndEarsState::Listening, true, 0).icon, "microphone");
}

TEST(SpeechPlatform, RateLocaleAndLevelConversions) {
    // The pairs fit qtRate = 2 * rate - 1; for example, 0.1 gives -0.8 and 0.4 gives -0.2.
    const std::vector<std::pair<double, double>> rates{{0.5, 0.0}, {1.0, 1.0}, {0.1, -0.8}, {0.4, -0.2}};
    for (const auto& [rate, qtRate] : rates)
        EXPECT_NEAR(qtSpeechRate(rate), qtRate, 1e-12) << rate;
    EXPECT_EQ(languageName(QLocale(QLocale::English, QLocale::UnitedStates)), "en-US");
    EXPECT_EQ(languageName(QLocale(QLocale::Polish, QLocale::Poland)), "pl-PL");

    // Copies the samples' raw bytes in host order, as the recorder delivers 16-bit PCM.
    const auto pcmOf = [](std::vector<std::int16_t> samples) {
        QByteArray bytes(static_cast<qsizetype>(samples.size() * 2), '\0');
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    };
    // -32768 is full scale, giving 0 dBFS. 3277 is about a tenth of full scale: 20 * log10(3277 /
    // 32768) is about -20. Silence and an empty buffer both floor at -120.
    EXPECT_DOUBLE_EQ(levelDbfs(pcmOf({-32768, -32768})), 0.0);
    EXPECT_NEAR(levelDbfs(pcmOf({3277, -3277})), -20.0, 0.01);
    EXPECT_DOUBLE_EQ(levelDbfs(pcmOf({0, 0})), -120.0);
    EXPECT_DOUBLE_EQ(levelDbfs(QByteArray()), -120.0);
}

TEST(SpeechPlatform, PreferencesKeepTypesAndRefuseMistypedNumbers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("orvalo.conf");
    {
        // The block ends this object before a second one opens the same file, so the reads come
        // from what was stored.
        QSettingsPreferences preferences(path);
        preferences.setDouble("ttsSpeed", 0.7);
        preferences.setString("ttsVoice-de", R"({"name":"Anna","locale":"de-DE"})");
        preferences.setString("broken", "fast");
    }
    const QSettingsPreferences reopened(path);
    EXPECT_DOUBLE_EQ(reopened.getDouble("ttsSpeed").value(), 0.7);
    EXPECT_EQ(reopened.getString("ttsVoice-de"), R"({"name":"Anna","locale":"de-DE"})");
    EXPECT_FALSE(reopened.getString("ttsVoice-es").has_value());
    EXPECT_FALSE(reopened.getDouble("missing").has_value());
    // A value stored as a string that is not a number throws TypeError rather than giving an empty
    // optional.
    EXPECT_THROW(reopened.getDouble("broken"), TypeError);

    QSettingsPreferences changed(path);
    changed.remove("broken");
    // Removing a key that was never stored does not throw.
    changed.remove("never stored");
    // Fresh objects on the same path see the removal and keep the untouched key.
    EXPECT_FALSE(QSettingsPreferences(path).getString("broken").has_value());
    EXPECT_EQ(QSettingsPreferences(path).getDouble("ttsSpeed"), 0.7);
}

// speech-dispatcher's codes and espeak-ng's names as Debian 12 lists them.
TEST(SpeechPlatform, ASpeechDispatcherVoiceSpeaksWhatItsCodeAndNameSay) {
    struct Case {
        std::string name;
        std::string code;
        std::string variant;
        std::string spokenLanguage;
    };
    // The spoken language comes from the code and the name together. The bare "pt" and "es" codes
    // take their country from the name, extra subtags such as NYC or X-RP are dropped, and a
    // variant such as Annie changes nothing.
    const std::vector<Case> cases{
        {"Portuguese (Portugal)", "pt", "none", "pt-PT"},         // Qt's locale for "pt" is Brazil
        {"Portuguese (Portugal)+Annie", "pt", "Annie", "pt-PT"},
        {"Portuguese (Brazil)", "pt-BR", "none", "pt-BR"},
        {"English (Caribbean)", "en-029", "none", "en-029"},       // Qt's locale is the United States
        {"English (America, New York City)", "en-US-NYC", "none", "en-US"},
        {"English (Received Pronunciation)", "en-GB-X-RP", "none", "en-GB"},
        {"Spanish (Spain)", "es", "none", "es-ES"},
        {"Spanish (Latin America)", "es-419", "none", "es-419"},
        {"German", "de", "none", "de-DE"},
        {"Polish+Max", "pl", "Max", "pl-PL"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(SpeechDispatcherVoice(testCase.name, testCase.code, testCase.variant).spokenLanguage(),
                  testCase.spokenLanguage)
            << testCase.name;
    // Where Qt's speech-dispatcher plugin files the voices.
    EXPECT_EQ(SpeechDispatcherVoice("Portuguese (Portugal)", "pt", "none").qtLocale(),
              QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(SpeechDispatcherVoice("English (Great Britain)+Annie", "en-GB", "Annie").qtLocale(),
              QLocale(QLocale::English, QLocale::UnitedKingdom));
}

TEST(SpeechPlatform, TheVoiceListGivesEachSpokenLanguageOnceWithItsFirstVoice) {
    // Languages keep the order they first appear in and each appears once; the second voice of a
    // language, such as the Annie voices here, is not listed again.
    const SpeechDispatcherVoiceList list({{"Portuguese (Brazil)", "pt-BR", "none"},
                                          {"Portuguese (Portugal)", "pt", "none"},
                                          {"Portuguese (Brazil)+Annie", "pt-BR", "Annie"},
                                          {"Portuguese (Portugal)+Annie", "pt", "Annie"}});
    EXPECT_EQ(list.spokenLanguages(), (std::vector<std::string>{"pt-BR", "pt-PT"}));
    ASSERT_NE(list.firstSpeaking("pt-PT"), nullptr);
    EXPECT_EQ(list.firstSpeaking("pt-PT")->name(), "Portuguese (Portugal)");
    // firstSpeaking looks voices up by spoken language, not by speech-dispatcher code, so "pt"
    // finds nothing.
    EXPECT_EQ(list.firstSpeaking("pt"), nullptr);
    ASSERT_NE(list.named("Portuguese (Portugal)+Annie"), nullptr);
    EXPECT_EQ(list.named("Portuguese (Portugal)+Annie")->spokenLanguage(), "pt-PT");
    // named needs the full voice name; a prefix finds nothing.
    EXPECT_EQ(list.named("Portuguese"), nullptr);
}
