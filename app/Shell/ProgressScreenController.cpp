/*
 * Loads and shows one language pair's progress. refresh starts _load detached; _load first brings
 * the practice history up to date when a refresh function is given, then reads all lessons. If it
 * is still the newest load, it keeps the pair's lessons as outlines and passes them to
 * ProgressStatistics, together with the practice log's events, a scheduler built from those events
 * and the current moment; the resulting figures are published. A failure in either read adds a
 * line to `problem` but does not stop the figures from being drawn from what is there.
 */
#include "ProgressScreenController.h"

#include "Async/DetachedTask.h"
#include "Languages/Languages.h"
#include "Review/ReviewScheduler.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QPointer>
#include <QStringList>

namespace orvalo {
namespace {

// Keeps only lessons whose learning and known languages both equal the pair's, in the response's
// order; each question adds its ask's learning-language text as a key.
std::vector<LessonOutline> outlinesOfPair(const LessonGetResponse& response, const std::string& learningLang,
                                          const std::string& knownLang) {
    std::vector<LessonOutline> outlines;
    for (const LessonPtr& lesson : response.items) {
        if (lesson->learningLang != learningLang || lesson->knownLang != knownLang)
            continue;
        LessonOutline& outline = outlines.emplace_back();
        outline.lessonId = lesson->makeUniqueId();
        outline.title = lesson->title;
        for (const QuestionPtr& question : lesson->questions)
            outline.questionKeys.push_back(question->ask->learningLang);
    }
    return outlines;
}

// A code missing from Languages::all is shown as the code itself.
QString displayName(const std::string& code) {
    for (const LangProps& language : Languages::all()) {
        if (language.code == code)
            return QString::fromUtf8(language.displayName.data(), qsizetype(language.displayName.size()));
    }
    return QString::fromStdString(code);
}

} // namespace

ProgressScreenController::ProgressScreenController(std::string learningLang, std::string knownLang,
                                                   Services services, QObject* parent)
    : ScreenController(services.dialogs, parent), _learningLang(std::move(learningLang)),
      _knownLang(std::move(knownLang)), _services(std::move(services)) {}

QString ProgressScreenController::pairName() const {
    return tr("%1 from %2").arg(displayName(_learningLang), displayName(_knownLang));
}

void ProgressScreenController::refresh() { startDetached(_load(), "Showing progress"); }

QCoro::Task<> ProgressScreenController::_load() {
    // The controller can be destroyed while a step is awaited, so members are touched afterwards
    // only through the QPointer; the services used are copied into locals so they stay alive
    // across the suspensions.
    QPointer<ProgressScreenController> self(this);
    const auto refreshHistory = _services.refreshHistory;
    const auto lessons = _services.lessons;
    // Each refresh takes the next number; e.g. two quick refreshes start loads 1 and 2, and if
    // load 1 finishes second it sees 1 != 2 and drops its result.
    const int load = ++_loadsStarted;
    _setLoading(true);
    QStringList problems;
    if (refreshHistory) {
        try {
            auto refreshing = refreshHistory();
            co_await refreshing;
        } catch (const std::exception& caught) {
            log("Bringing the practice history up to date failed: " + describeFailure(caught));
            problems << tr("The practice history could not be brought up to date; this computer's part is shown: %1")
                            .arg(QString::fromStdString(describeFailure(caught)));
        }
    }
    // Stays null when reading fails, which later shows an empty lesson list.
    std::shared_ptr<LessonGetResponse> response;
    try {
        response = co_await lessons->getItems();
    } catch (const std::exception& caught) {
        log("Loading lessons for the progress failed: " + describeFailure(caught));
        problems << tr("The lessons could not be read: %1").arg(QString::fromStdString(describeFailure(caught)));
    }
    // A newer load decides what is shown.
    if (!self || load != self->_loadsStarted)
        co_return;
    // Empty when both reads succeeded, which clears a problem left by an earlier load.
    self->_setProblem(problems.join(QLatin1Char('\n')));
    self->_show(response ? outlinesOfPair(*response, self->_learningLang, self->_knownLang)
                         : std::vector<LessonOutline>{});
    // Only the newest load clears loading; a superseded load returns before this, leaving the flag
    // to the load that replaced it.
    self->_setLoading(false);
}

// Rebuilds every figure from scratch and signals once; the UTC offset goes from seconds to
// minutes, e.g. 3600 s becomes 60 min.
void ProgressScreenController::_show(const std::vector<LessonOutline>& lessons) {
    const QDateTime now = _services.clock->now();
    const std::span<const PracticeEvent> events = _services.practiceLog->events();
    const ReviewScheduler scheduler(events);
    const ProgressView view{_learningLang, _knownLang,
                            PracticeMoment(std::chrono::milliseconds(now.toMSecsSinceEpoch())),
                            std::chrono::minutes(now.offsetFromUtc() / 60)};
    _figures = ProgressFigures(ProgressStatistics(events, lessons, scheduler, view));
    emit figuresChanged();
}

// Emits only on a real change, as does _setProblem below.
void ProgressScreenController::_setLoading(bool loading) {
    if (loading == _loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void ProgressScreenController::_setProblem(const QString& problem) {
    if (problem == _problem)
        return;
    _problem = problem;
    emit problemChanged();
}

} // namespace orvalo
