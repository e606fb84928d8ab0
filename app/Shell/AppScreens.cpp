/*
 * Builds each screen of the app as a QML component name paired with a freshly made controller, and
 * wires each controller's actions back into this object so that buttons open further screens
 * through the navigator. The routes "/" and "/profile" are the entry points, and every other
 * screen is reached from their handlers. The only state kept across screens is the practice
 * history of the signed-in account, together with the account it belongs to. That history is
 * rebuilt when the account changes and dropped on sign-out, so screens opened meanwhile share one
 * instance. Failures raised while building or showing a screen from a handler are logged rather
 * than propagated, except where a builder throws before `open` is reached.
 */
#include "AppScreens.h"

#include "Async/DetachedTask.h"
#include "ChangePasswordPageController.h"
#include "Interactive/InteractiveTalkWidgetController.h"
#include "LessonEditor/LessonEditorWidgetController.h"
#include "LessonEditor/LessonGeneratorStatusWidgetController.h"
#include "LessonEditor/LessonGeneratorWidgetController.h"
#include "LessonEditor/LessonSelectorWidgetController.h"
#include "ModeSelectionWidgetController.h"
#include "ProfilePageController.h"
#include "ProgressScreenController.h"
#include "QuickScreenDialogs.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "UpgradeAccountWidgetController.h"
#include "crudl/HttpFileUploader.h"
#include "crudl/LessonCrud.h"
#include "crudl/LessonGeneratorRestRepo.h"
#include "crudl/PracticeRestRepo.h"
#include "crudl/ProgressOutbox.h"
#include "crudl/ProgressRestRepo.h"

namespace orvalo {
// The stored sign-out handler first forgets the cached history, then runs the caller's handler, so
// a screen built during that handler cannot reuse the previous account's history.
AppScreens::AppScreens(AppServices services, Navigator& navigator, std::function<void()> signedOut)
    : _services(std::move(services)), _navigator(navigator),
      _signedOut([this, signedOut = std::move(signedOut)] {
          // The next account starts from its own history.
          _practice.reset();
          _practiceAccount.clear();
          signedOut();
      }) {}

// Each route builds a new screen every time it is opened, so controllers are never reused between
// visits.
void AppScreens::addRoutes() {
    _navigator.addRoute(QStringLiteral("/"), [this] { return modeSelection(); });
    _navigator.addRoute(QStringLiteral("/profile"), [this] { return profile(); });
}

void AppScreens::open(Screen screen) { _show(&Navigator::push, std::move(screen)); }

void AppScreens::replace(Screen screen) { _show(&Navigator::replace, std::move(screen)); }

// Takes a pointer to a Navigator member so that push and replace share one place that catches and
// logs failures. Only the showing is guarded; building the screen happens before this is called.
void AppScreens::_show(QQuickItem* (Navigator::*show)(Screen), Screen screen) {
    try {
        (_navigator.*show)(std::move(screen));
    } catch (const std::exception& failure) {
        log("Opening a screen failed: " + describeFailure(failure));
    }
}

// Starts a background refresh of the history before building the agenda, so the mode selection
// counts due phrases from the same per-account history that the refresh updates.
Screen AppScreens::modeSelection() {
    _refreshPractice();
    ModeSelectionWidgetController::Actions actions{
        [this](std::string learning, std::string known) { open(studentMode(learning, known)); },
        [this](std::string learning, std::string known) { open(teacherMode(learning, known)); },
        [this] {
            // The profile is opened through its route rather than by calling `profile()` directly,
            // so the navigator builds it, and a failure there is logged here.
            try {
                _navigator.openRoute(QStringLiteral("/profile"));
            } catch (const std::exception& failure) {
                log("Opening the profile failed: " + describeFailure(failure));
            }
        },
        [this](std::string learning, std::string known) { _openProgress(learning, known); }};
    return {QStringLiteral("ModeSelectionWidget"),
            std::make_unique<ModeSelectionWidgetController>(_services.preferences, _services.systemLocale,
                                                            *_services.version, std::move(actions), _reviewAgenda())};
}

Screen AppScreens::profile() {
    // The sign-out action is the wrapped `_signedOut`, so signing out from the profile also drops
    // the cached history.
    ProfilePageController::Actions actions{_signedOut, [this] { open(changePassword()); },
                                           [this] { open(upgradeAccount()); },
                                           [this] { _openProgressOfChosenPair(); }};
    return {QStringLiteral("ProfilePage"),
            std::make_unique<ProfilePageController>(_services.identity, _services.preferences, _dialogs(),
                                                    std::move(actions))};
}

Screen AppScreens::changePassword() {
    return {QStringLiteral("ChangePasswordPage"),
            std::make_unique<ChangePasswordPageController>(_services.identity, _services.passwordRules)};
}

Screen AppScreens::upgradeAccount() {
    return {QStringLiteral("UpgradeAccountWidget"),
            std::make_unique<UpgradeAccountWidgetController>(QString::fromStdString(_services.upgradeRequestEmail),
                                                             _services.urlLauncher, _dialogs())};
}

// The folders are checked here and not left to the outbox, because the outbox needs the data path.
// This throws, as does `practiceLog()` when nobody is signed in; neither is caught inside this
// builder.
Screen AppScreens::studentMode(const std::string& learningLang, const std::string& knownLang) {
    if (!_services.folders)
        throw Exception("No folders to keep unsent progress in");
    _refreshPractice();
    // The two empty braces take the default for two members of InteractiveTalkServices, in the
    // order that struct declares them.
    InteractiveTalkServices talk{_services.openSpeech(),
                                 _lessons(),
                                 std::make_shared<ProgressRestRepo>(_services.rest),
                                 ProgressOutbox::forAccount(_services.folders->dataPath(),
                                                            _services.identity->signedInAccount()),
                                 _services.clock,
                                 _dialogs(),
                                 _services.assets,
                                 _services.assetsUrl,
                                 _services.openKeepAwake(),
                                 {},
                                 {},
                                 practiceLog()};
    return {QStringLiteral("InteractiveTalkWidget"),
            std::make_unique<InteractiveTalkWidgetController>(learningLang, knownLang, std::move(talk))};
}

Screen AppScreens::teacherMode(const std::string& learningLang, const std::string& knownLang) {
    // The language strings are captured by value, because the references passed in may be gone by
    // the time a button runs the lambda. The first two actions return what `pushAndWait` gives
    // back, for the selector to use.
    LessonSelectorWidgetController::Actions actions{
        [this](LessonPtr lesson) { return _navigator.pushAndWait(lessonEditor(std::move(lesson))); },
        [this, learningLang, knownLang] { return _navigator.pushAndWait(generatorStatus(learningLang, knownLang)); },
        [this] { open(upgradeAccount()); }};
    return {QStringLiteral("LessonSelectorWidget"),
            std::make_unique<LessonSelectorWidgetController>(learningLang, knownLang, _lessons(), _dialogs(),
                                                             std::move(actions))};
}

Screen AppScreens::lessonEditor(LessonPtr lesson) {
    return {QStringLiteral("LessonEditorWidget"),
            std::make_unique<LessonEditorWidgetController>(
                std::move(lesson),
                LessonEditorWidgetController::Services{_lessons(), _dialogs(), _services.openSpeech(),
                                                       LessonEditorTimings{}})};
}

Screen AppScreens::generatorStatus(const std::string& learningLang, const std::string& knownLang) {
    // One report object is shared by the status screen and every generator form it opens, through
    // the lambda capture below, so the status screen can see pictures the form uploaded.
    auto pictureUploads = std::make_shared<PictureUploadReport>();
    LessonGeneratorStatusWidgetController::Services services{std::make_shared<LessonGeneratorRestRepo>(_services.rest),
                                                             _dialogs(), _services.clock, eventLoopSleep(),
                                                             pictureUploads};
    LessonGeneratorStatusWidgetController::Actions actions{
        [this](LessonPtr lesson) { replace(lessonEditor(std::move(lesson))); },
        [this, learningLang, knownLang, pictureUploads] {
            return _navigator.pushAndWait(lessonGenerator(learningLang, knownLang, pictureUploads));
        },
        [this] { open(upgradeAccount()); }};
    return {QStringLiteral("LessonGeneratorStatusWidget"),
            std::make_unique<LessonGeneratorStatusWidgetController>(std::move(services), std::move(actions))};
}

Screen AppScreens::lessonGenerator(const std::string& learningLang, const std::string& knownLang,
                                   std::shared_ptr<PictureUploadReport> pictureUploads) {
    LessonGeneratorWidgetController::Services services{std::make_shared<LessonGeneratorRestRepo>(_services.rest),
                                                       std::make_shared<HttpFileUploader>(*_services.network),
                                                       _services.picturePicker,
                                                       _dialogs(),
                                                       eventLoopSleep(),
                                                       std::move(pictureUploads)};
    return {QStringLiteral("LessonGeneratorWidget"),
            std::make_unique<LessonGeneratorWidgetController>(learningLang, knownLang, std::move(services))};
}

Screen AppScreens::progress(const std::string& learningLang, const std::string& knownLang) {
    // The same history is given to the controller and captured by the refresh callback, so a
    // refresh started from the progress screen updates the data it shows, and the callback keeps
    // that history alive.
    const std::shared_ptr<PracticeHistory> history = _history();
    ProgressScreenController::Services services{history, _lessons(), _services.clock, _dialogs(),
                                                [history] { return history->refresh(); }};
    return {QStringLiteral("ProgressPage"),
            std::make_unique<ProgressScreenController>(learningLang, knownLang, std::move(services))};
}

void AppScreens::_openProgress(const std::string& learningLang, const std::string& knownLang) {
    try {
        open(progress(learningLang, knownLang));
    } catch (const std::exception& failure) {
        log("Opening the progress failed: " + describeFailure(failure));
    }
}

void AppScreens::_openProgressOfChosenPair() {
    // A preference that cannot be read counts as unset, so a broken store falls back to the
    // defaults instead of blocking the screen.
    const auto stored = [this](const char* key) -> std::optional<std::string> {
        try {
            return _services.preferences->getString(key);
        } catch (const std::exception& failure) {
            log(std::string("Reading ") + key + " failed: " + describeFailure(failure));
            return std::nullopt;
        }
    };
    // The known language is resolved first, because the default learning language is derived from
    // it. For example, with nothing stored, the locale decides the known language, and
    // `firstLearningLang` of that result decides the learning one.
    const std::string known = stored(ModeSelectionWidgetController::kKnownLangKey)
                                  .value_or(ModeSelectionWidgetController::knownLangForLocale(_services.systemLocale));
    const std::string learning = stored(ModeSelectionWidgetController::kLearningLangKey)
                                     .value_or(ModeSelectionWidgetController::firstLearningLang(known));
    _openProgress(learning, known);
}

std::shared_ptr<PracticeLog> AppScreens::practiceLog() { return _history(); }

std::shared_ptr<PracticeHistory> AppScreens::_history() {
    // The signed-in account is checked before the cache, so a cached history is never returned
    // after everyone has signed out.
    const std::string account = _services.identity->signedInAccount();
    if (account.empty())
        throw Exception("The practice history belongs to a signed-in account, and nobody is signed in");
    // The history is rebuilt when there is none yet or the account has changed, so one account's
    // unsent practice never lands in another's outbox. The folder and backend checks only run when
    // a rebuild is needed.
    if (!_practice || account != _practiceAccount) {
        if (!_services.folders)
            throw Exception("No folders to keep unsent practice in");
        if (!_services.rest)
            throw Exception("No backend to keep the practice history on");
        _practice = std::make_shared<PracticeHistory>(
            std::make_shared<PracticeRestRepo>(_services.rest),
            PracticeOutbox::forAccount(_services.folders->dataPath(), account));
        _practiceAccount = account;
    }
    return _practice;
}

// Refresh failures, including "nobody signed in", are only logged, so the screen that asked for
// the refresh still opens.
void AppScreens::_refreshPractice() {
    try {
        const auto history = _history();
        startDetached(history->refresh(), "Refreshing the practice history", history);
    } catch (const std::exception& failure) {
        log("Refreshing the practice history failed: " + describeFailure(failure));
    }
}

// A missing clock is turned into an exception so that it joins the same logged path as a missing
// account. Either way the caller receives null and shows no count.
std::shared_ptr<const ReviewAgenda> AppScreens::_reviewAgenda() {
    try {
        if (!_services.clock)
            throw Exception("No clock to tell the day by");
        return std::make_shared<ReviewAgenda>(practiceLog(), _services.clock);
    } catch (const std::exception& failure) {
        log("No phrases due to count: " + describeFailure(failure));
        return nullptr;
    }
}

// A new dialog object on each call; the navigator binds it to that screen's view.
std::shared_ptr<ScreenDialogs> AppScreens::_dialogs() { return std::make_shared<QuickScreenDialogs>(); }

std::shared_ptr<LessonRepository> AppScreens::_lessons() const {
    return std::make_shared<LessonCrud>(_services.rest, _services.version, _services.assets);
}

} // namespace orvalo
