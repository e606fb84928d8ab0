/*
 * Keeps the home screen's pair of language codes in step with the preferences. Construction and
 * reloadPreferences read both codes through storedLanguage. A missing known language is filled in
 * from the system locale, and a missing learning language from the table; those defaults are
 * written back. Drop-down choices go through _choose, which stores the code, emits the matching
 * signal, emits modesAvailableChanged only when availability flips, and recounts the due phrases.
 * The mode buttons go through _openMode, which refuses when both codes are equal.
 */
#include "ModeSelectionWidgetController.h"

#include "Languages/Languages.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QString>

namespace orvalo {
namespace {

// Linear search of the language table; -1 when the code is not in it.
int indexOf(const std::string& code) {
    const auto& all = Languages::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

/// A stored code of the language table, or nothing (absent, unreadable or not in the table).
std::optional<std::string> storedLanguage(const Preferences& prefs, const char* key) {
    // A throwing read is logged and treated like an absent value, so the caller uses its default.
    try {
        std::optional<std::string> code = prefs.getString(key);
        if (code && Languages::contains(*code))
            return code;
        // A code the table does not have is dropped here; the caller's default then overwrites it
        // in the preferences.
        if (code)
            log(std::string("Ignoring the stored ") + key + " \"" + *code + "\": not a language of the app");
    } catch (const std::exception& failure) {
        log(std::string("Reading ") + key + " failed: " + describeFailure(failure));
    }
    return std::nullopt;
}

} // namespace

ModeSelectionWidgetController::ModeSelectionWidgetController(std::shared_ptr<Preferences> prefs,
                                                             std::string systemLocale, const AppVersion& version,
                                                             Actions actions,
                                                             std::shared_ptr<const ReviewAgenda> reviewAgenda,
                                                             QObject* parent)
    : ScreenController(nullptr, parent), _prefs(std::move(prefs)), _systemLocale(std::move(systemLocale)), _actions(std::move(actions)),
      _reviewAgenda(std::move(reviewAgenda)), _versionText(QString::fromStdString(version.installedVersion())) {
    // Restored before counting, because the due count is per language pair.
    _restorePreferences();
    _countDueToday();
}

std::string ModeSelectionWidgetController::knownLangForLocale(const std::string& localeName) {
    // Cuts at the first '_', '-', '.' or '@' and lowercases, e.g. "de_DE.UTF-8" gives "de" and
    // "sr@latin" gives "sr".
    const std::string language = QString::fromStdString(localeName.substr(0, localeName.find_first_of("_-.@")))
                                     .toLower()
                                     .toStdString();
    // "C" and "POSIX" arrive here lowered; these and an empty name fall back to English.
    if (language.empty() || language == "c" || language == "posix")
        return "en";
    return Languages::contains(language) ? language : "pl";
}

std::string ModeSelectionWidgetController::firstLearningLang(const std::string& knownLang) {
    // Returns the first table entry that differs from the known language. "en" is returned only
    // for an empty table or one holding nothing but the known language.
    for (const LangProps& language : Languages::all()) {
        if (language.code != knownLang)
            return std::string(language.code);
    }
    return "en";
}

QStringList ModeSelectionWidgetController::languageNames() const {
    QStringList names;
    for (const LangProps& language : Languages::all())
        names.append(QString::fromUtf8(language.displayName.data(), qsizetype(language.displayName.size())));
    return names;
}

QString ModeSelectionWidgetController::languageProblem() const {
    return modesAvailable() ? QString()
                            : QStringLiteral("The known and the learning language are the same: choose another "
                                             "language to learn.");
}

int ModeSelectionWidgetController::learningLangIndex() const { return indexOf(_learningLang); }

int ModeSelectionWidgetController::knownLangIndex() const { return indexOf(_knownLang); }

void ModeSelectionWidgetController::chooseLearningLang(int index) {
    _choose(kLearningLangKey, index, _learningLang, &ModeSelectionWidgetController::learningLangChanged);
}

void ModeSelectionWidgetController::chooseKnownLang(int index) {
    _choose(kKnownLangKey, index, _knownLang, &ModeSelectionWidgetController::knownLangChanged);
}

void ModeSelectionWidgetController::openStudentMode() { _openMode("student mode", _actions.openStudentMode); }

void ModeSelectionWidgetController::openTeacherMode() { _openMode("teacher mode", _actions.openTeacherMode); }

void ModeSelectionWidgetController::openProfile() { _actions.openProfile(); }

void ModeSelectionWidgetController::openProgress() { _openMode("the progress", _actions.openProgress); }

// The old values are kept so that after the re-read only what actually changed is signalled. For
// example, if both keys were cleared and the defaults match the old pair, nothing is emitted.
void ModeSelectionWidgetController::reloadPreferences() {
    const std::string learningLang = _learningLang;
    const std::string knownLang = _knownLang;
    const bool wereAvailable = modesAvailable();
    _restorePreferences();
    if (_learningLang != learningLang)
        emit learningLangChanged();
    if (_knownLang != knownLang)
        emit knownLangChanged();
    // Compared with the earlier availability so the signal fires only on a flip.
    if (modesAvailable() != wereAvailable)
        emit modesAvailableChanged();
    // Recounted every time, even with the same pair, because the agenda may have changed
    // meanwhile.
    _countDueToday();
}

void ModeSelectionWidgetController::_countDueToday() {
    // Without an agenda the count is 0.
    const int count = _reviewAgenda ? static_cast<int>(_reviewAgenda->dueTodayCount(_learningLang, _knownLang)) : 0;
    // No signal when the count is unchanged, including the first 0.
    if (count == _dueTodayCount)
        return;
    _dueTodayCount = count;
    emit dueTodayCountChanged();
}

void ModeSelectionWidgetController::_restorePreferences() {
    const std::optional<std::string> storedLearningLang = storedLanguage(*_prefs, kLearningLangKey);
    if (auto stored = storedLanguage(*_prefs, kKnownLangKey)) {
        _knownLang = *stored;
    } else {
        // The locale is logged only when it is actually used.
        log("systemLocale=" + _systemLocale);
        _knownLang = knownLangForLocale(_systemLocale);
        // The default is written back so later starts read it instead of the locale.
        _store(kKnownLangKey, _knownLang);
    }
    // The known language is settled first so that a first start never offers it to be learned.
    if (storedLearningLang) {
        _learningLang = *storedLearningLang;
    } else {
        _learningLang = firstLearningLang(_knownLang);
        // Stored for the same reason as the known language's default.
        _store(kLearningLangKey, _learningLang);
    }
}

void ModeSelectionWidgetController::_choose(const char* key, int index, std::string& language,
                                            void (ModeSelectionWidgetController::*changed)()) {
    const auto& all = Languages::all();
    // An index outside the table, such as -1, chooses and stores nothing.
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    const std::string code(all[static_cast<std::size_t>(index)].code);
    // Stored even when equal to the current value, so the choice persists though no signal
    // follows.
    _store(key, code);
    if (code == language)
        return;
    const bool wereAvailable = modesAvailable();
    language = code;
    // Emits through the member pointer, which is learningLangChanged or knownLangChanged.
    emit(this->*changed)();
    if (modesAvailable() != wereAvailable)
        emit modesAvailableChanged();
    _countDueToday();
}

void ModeSelectionWidgetController::_openMode(const char* mode, const OpenModeAction& open) {
    if (!modesAvailable()) {
        // Only logged; the user learns why from languageProblem.
        log(std::string("Not opening ") + mode + ": the learning and the known language are both " + _knownLang);
        return;
    }
    open(_learningLang, _knownLang);
}

void ModeSelectionWidgetController::_store(const char* key, const std::string& code) {
    try {
        // A failed write is logged, and the in-memory value is still used for this run.
        _prefs->setString(key, code);
    } catch (const std::exception& failure) {
        log(std::string("Storing ") + key + " failed: " + describeFailure(failure));
    }
}

} // namespace orvalo
