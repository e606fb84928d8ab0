#pragma once

#include "Async/ScreenController.h"
#include "TalkStateMachine/ReviewAgenda.h"
#include "platform/AppVersion.h"
#include "platform/Preferences.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <string>

namespace orvalo {

/// The controller of ModeSelectionWidget.qml, the home screen: the learning
/// and known languages (remembered under "learningLang" and "knownLang") and
/// the buttons that open student mode, teacher mode, the profile and the pair's progress. The modes
/// open only for two different languages: one language on both sides would be
/// said twice and has no lessons. It also shows how many of the pair's phrases
/// are due for review today.
class ModeSelectionWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main frame")
    /// The display names of the language table, in its order; both drop-downs show them.
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    Q_PROPERTY(QString learningLang READ learningLang NOTIFY learningLangChanged)
    Q_PROPERTY(QString knownLang READ knownLang NOTIFY knownLangChanged)
    /// The places of the two languages in languageNames.
    Q_PROPERTY(int learningLangIndex READ learningLangIndex NOTIFY learningLangChanged)
    Q_PROPERTY(int knownLangIndex READ knownLangIndex NOTIFY knownLangChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    /// Whether "Student mode" and "Teacher mode" may open: the two languages differ.
    Q_PROPERTY(bool modesAvailable READ modesAvailable NOTIFY modesAvailableChanged)
    /// Why the modes are closed, or empty while they are available.
    Q_PROPERTY(QString languageProblem READ languageProblem NOTIFY modesAvailableChanged)
    /// The chosen pair's phrases due for review before today ends.
    Q_PROPERTY(int dueTodayCount READ dueTodayCount NOTIFY dueTodayCountChanged)

public:
    /// Opens a mode with the learning and the known language's codes.
    using OpenModeAction = std::function<void(std::string learningLang, std::string knownLang)>;

    static constexpr const char* kLearningLangKey = "learningLang";
    static constexpr const char* kKnownLangKey = "knownLang";

    struct Actions {
        OpenModeAction openStudentMode;
        OpenModeAction openTeacherMode;
        std::function<void()> openProfile;
        OpenModeAction openProgress;
    };

    /// `systemLocale` is the operating system's locale name, e.g. "de_DE"; it
    /// is read only when no known language is stored. Without `reviewAgenda` no phrase is due.
    ModeSelectionWidgetController(std::shared_ptr<Preferences> prefs, std::string systemLocale,
                                  const AppVersion& version, Actions actions,
                                  std::shared_ptr<const ReviewAgenda> reviewAgenda = {}, QObject* parent = nullptr);

    /// The table's code for the language of `localeName` ("de_DE", "de-DE"); "en"
    /// for the C and POSIX locales, which name no language; "pl" for any other.
    static std::string knownLangForLocale(const std::string& localeName);
    /// The learning language of a first start: "en", or the table's first other
    /// language when "en" is the known one.
    static std::string firstLearningLang(const std::string& knownLang);

    QStringList languageNames() const;
    QString learningLang() const { return QString::fromStdString(_learningLang); }
    QString knownLang() const { return QString::fromStdString(_knownLang); }
    int learningLangIndex() const;
    int knownLangIndex() const;
    QString versionText() const { return _versionText; }
    bool modesAvailable() const { return _learningLang != _knownLang; }
    QString languageProblem() const;
    int dueTodayCount() const { return _dueTodayCount; }

    /// The language at `index` of languageNames was chosen; any other index chooses nothing.
    Q_INVOKABLE void chooseLearningLang(int index);
    Q_INVOKABLE void chooseKnownLang(int index);
    Q_INVOKABLE void openStudentMode();
    Q_INVOKABLE void openTeacherMode();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void openProgress();
    /// Reads the stored languages again, as on the first showing: the view calls it
    /// whenever the screen is back on top, since another screen may have changed
    /// or cleared them (the profile's "Clear local data"), and counts the due phrases
    /// again, since a lesson may have been practised meanwhile.
    Q_INVOKABLE void reloadPreferences();

signals:
    void learningLangChanged();
    void knownLangChanged();
    void versionTextChanged();
    void modesAvailableChanged();
    void dueTodayCountChanged();

private:
    void _restorePreferences();
    void _countDueToday();
    /// Stores `code` under `key` (a failure is logged) and shows it.
    void _choose(const char* key, int index, std::string& language, void (ModeSelectionWidgetController::*changed)());
    void _store(const char* key, const std::string& code);
    /// Opens a mode through `open` when the two languages differ; otherwise logs why not.
    void _openMode(const char* mode, const OpenModeAction& open);

    std::shared_ptr<Preferences> _prefs;
    std::string _systemLocale;
    Actions _actions;
    std::shared_ptr<const ReviewAgenda> _reviewAgenda;
    std::string _learningLang = "en";
    std::string _knownLang = "pl";
    QString _versionText;
    int _dueTodayCount = 0;
};

} // namespace orvalo
