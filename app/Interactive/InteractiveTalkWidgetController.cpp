/*
 * Drives the student-mode talk screen. A TalkStateMachine supplies the current state, whose
 * answers become answer cards. MouthAndEars speaks each sentence and then listens, and a
 * recognised or hand-chosen answer moves the machine to its next state. Work runs as detached
 * coroutines through _start, and each one checks a QPointer after its awaits so it stops if the
 * screen goes away meanwhile. _updateAnswerList rebuilds the per-card vectors together, and
 * _redraw compares computed view values with the last ones shown and emits only on change.
 * Practice is recorded per question visit, and a lesson summary is gathered between leaving lesson
 * selection and coming back to it.
 */
#include "InteractiveTalkWidgetController.h"

#include "Async/DetachedTask.h"
#include "LessonModel/NearMissFinder.h"
#include "NearMissNotice.h"
#include "LessonModel/ProgressOperations.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "TalkStateMachine/BasicTalkState.h"
#include "TalkStateMachine/QuestionTalkState.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace orvalo {
namespace {

using Self = QPointer<InteractiveTalkWidgetController>;

QString qText(const std::string& text) { return QString::fromStdString(text); }

} // namespace

// Work that can fail and must say so in a dialog waits for onShown(); the constructor only wires
// services, builds the state machine and the speech controller, and draws the first state.
InteractiveTalkWidgetController::InteractiveTalkWidgetController(std::string learningLang, std::string knownLang,
                                                                 InteractiveTalkServices services, QObject* parent)
    : ScreenController(services.dialogs, parent), _services(std::move(services)),
      _balloon(_services.assetsUrl, _services.randomBelow) {
    log("InteractiveTalkWidget: opening student mode, learning " + learningLang + ", known " + knownLang);
    // qGuiApp is null when no QGuiApplication exists, and then no application state change reaches
    // the foreground listening.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &InteractiveTalkWidgetController::applicationStateChanged);
    // Without a practice service the agenda stays null, and the machine is given that null agenda.
    if (_services.practice)
        _reviewAgenda = std::make_shared<ReviewAgenda>(_services.practice, _services.clock);
    _talkStateMachine = std::make_shared<TalkStateMachine>(learningLang, knownLang, *_services.clock,
                                                           _services.lessons, _services.progress,
                                                           _services.unsentProgress, TalkHook(), TalkHook(),
                                                           _reviewAgenda);
    // _redraw indexes _progressPercents and _pointsToGet by card position, so the lists must be
    // built before it runs.
    _updateAnswerList();

    // Running tasks copy _mouthAndEars, so its callbacks can fire after this controller is gone;
    // each checks the QPointer before touching it.
    const Self self(this);
    _mouthAndEars = std::make_shared<MouthAndEars>(
        [self](bool inProgress) {
            if (self)
                self->asrInProgressCallback(inProgress);
        },
        learningLang,
        [self](double levelDb) {
            if (self)
                self->onAmplitudeChanged(levelDb);
        },
        [self](MouthAndEarsState state) {
            if (self)
                self->mouthAndEarsStateChanged(state);
        },
        _services.speech);
    // A lost recogniser is answered by a detached dialog task, so the callback itself returns at
    // once.
    _mouthAndEars->setRecognizerLostHandler([self](const std::string& reason) {
        if (self)
            self->_start(self->_offerNewRecognizer(reason), "Offering a new speech recogniser");
    });
    // The installer holds the dialogs service by value and the screen as a QPointer, so once this
    // screen is gone the offer gives false without opening a dialog.
    _mouthAndEars->setModelInstaller([self, dialogs = dialogs()] { return offerModelWhileOpen(dialogs, self.data()); });
    _redraw();
}

// Starts independent detached tasks. The first question is asked only after initializeAsr
// succeeds, and the balloon's pictures load only when an assets service exists.
void InteractiveTalkWidgetController::onShown() {
    _start(initializeAsr(), "initializeAsr");
    _start(_keepDisplayAwake(), "Keeping the display awake");
    if (_services.assets)
        _start(_balloon.loadSlicePaths(*_services.assets), "Loading the points balloon's pictures");
}

InteractiveTalkWidgetController::~InteractiveTalkWidgetController() {
    log("InteractiveTalkWidget: closing student mode");
    // A question visit still open when the screen closes is recorded as skipped; if it was already
    // answered this does nothing.
    _recordPractice(nullptr, AnswerWay::Skipped);
    if (_services.keepAwake)
        _services.keepAwake->release();
    // Running tasks may still hold copies of _mouthAndEars, so dispose() acts on it now, whoever
    // else still owns it.
    _mouthAndEars->dispose();
}

QString InteractiveTalkWidgetController::sentenceLearning() const { return qText(_shownSentence.learningLang); }

QString InteractiveTalkWidgetController::sentenceKnown() const { return qText(_shownSentence.knownLang); }

// The busy layer covers both the speech start-up and the controller's own waits set through
// _setBusy.
bool InteractiveTalkWidgetController::busyLayerShown() const {
    return _mouthAndEars->state == MouthAndEarsState::Initializing || _isBusy;
}

// Buttons work only until an answer is accepted for this state, and only while speech is Listening
// or Stopped, so not while Speaking or Initializing.
bool InteractiveTalkWidgetController::answerButtonsEnabled() const {
    const auto state = _mouthAndEars->state;
    return !_selectedAnswer && (state == MouthAndEarsState::Listening || state == MouthAndEarsState::Stopped);
}

// Empty unless the lesson selection state holds progress whose save failed.
QString InteractiveTalkWidgetController::unsentProgressNotice() const {
    return _talkStateMachine->lessonSelectionState->hasProgressWhoseSaveFailed()
               ? QStringLiteral("Progress not saved yet: kept on this computer and sent when the server is reachable.")
               : QString();
}

// Every task this file detaches goes through here, so its failure is logged under what. No
// keepAlive is passed, so each task guards itself with a QPointer.
void InteractiveTalkWidgetController::_start(QCoro::Task<> task, std::string what) {
    startDetached(std::move(task), std::move(what));
}

// Copies the speech controller and the dialogs before the first await, because the controller may
// be destroyed while initialize() runs. On success it asks the first question; on failure it shows
// the error and closes the screen.
QCoro::Task<> InteractiveTalkWidgetController::initializeAsr() {
    const Self self(this);
    const auto mouth = _mouthAndEars;
    const auto screenDialogs = dialogs();
    // The failure is only recorded inside the catch, because co_await is not allowed in a handler;
    // the dialog is awaited afterwards.
    std::optional<std::string> failureText;
    try {
        co_await mouth->initialize();
    } catch (const std::exception& failure) {
        failureText = describeFailure(failure);
    }
    if (!failureText) {
        if (self)
            co_await sayTheQuestion();
        co_return;
    }
    log("Initialization error: " + *failureText);
    if (!self)
        co_return;
    // The error dialog is shown before close(), and close() is skipped if the screen went away
    // while the dialog was open.
    co_await screenDialogs->showError(QStringLiteral("Initialization problem"), qText(*failureText));
    if (self)
        self->close();
}

// A refusal, or a screen gone while the question was open, ends this without a restart, and
// answers can still be chosen by hand.
QCoro::Task<> InteractiveTalkWidgetController::_offerNewRecognizer(std::string reason) {
    const Self self(this);
    const auto mouth = _mouthAndEars;
    const auto screenDialogs = dialogs();
    const bool goOn = co_await screenDialogs->confirm(
        qText(reason + "\n\nStart speech recognition again and go on from here? Answers can be chosen by hand meanwhile."),
        QStringLiteral("Speech recognition stopped"));
    if (!goOn || !self)
        co_return;
    std::optional<std::string> failureText;
    try {
        co_await mouth->restartRecognizer();
    } catch (const std::exception& failure) {
        failureText = describeFailure(failure);
    }
    // A failed restart is only shown; the screen stays open.
    if (failureText && self)
        co_await screenDialogs->showError(QStringLiteral("Speech recognition problem"), qText(*failureText));
}

QCoro::Task<> InteractiveTalkWidgetController::_keepDisplayAwake() {
    const Self self(this);
    // The display is held awake only after timings.beforeKeepAwake, and only if the screen still
    // exists then; the destructor releases it.
    co_await QCoro::sleepFor(_services.timings.beforeKeepAwake);
    if (self && _services.keepAwake)
        _services.keepAwake->keepAwake();
}

// Reloads the current state's answers, rebuilds the cards, starts the answer timer and speaks the
// sentence; listening follows the speaking.
QCoro::Task<> InteractiveTalkWidgetController::sayTheQuestion() {
    const Self self(this);
    _setShowRecognizedText("");
    const auto state = _talkStateMachine->currentState();
    const auto screenDialogs = dialogs();
    std::optional<std::string> loadFailure;
    try {
        co_await state->reloadAnswers();
    } catch (const std::exception& failure) {
        log(stackTraceOf(failure));
        loadFailure = describeFailure(failure);
    }
    // A load failure is shown, and the question then goes on with whatever answers the state
    // holds.
    if (loadFailure && self)
        co_await _showLoadingError(*loadFailure);
    if (!self)
        co_return;
    _updateAnswerList();
    // Zero point for the elapsed times in _reportIfQuestion; every repeat of the question resets
    // it.
    _questionStartMs = _services.clock->now().toMSecsSinceEpoch();
    _redraw();
    // The sentence is read from the machine again, not from the state taken before the reload.
    _speakThenListen(_talkStateMachine->currentState()->sentence.learningLang);
}

QCoro::Task<> InteractiveTalkWidgetController::_showLoadingError(const std::string& failureText) {
    co_await dialogs()->showError(QStringLiteral("Error loading lessons"),
                                          qText("Error loading lessons: " + failureText));
}

// Listening starts when speaking ends, whether or not the synthesiser accepted the sentence,
// because the callback ignores its argument.
void InteractiveTalkWidgetController::_speakThenListen(std::string text) {
    const Self self(this);
    // A sentence the synthesiser refused has been logged; the learner can still answer.
    _start(_mouthAndEars->speak(std::move(text),
                                [self](const std::optional<std::string>&) {
                                    if (self)
                                        self->_startListening();
                                }),
           "Speaking");
}

void InteractiveTalkWidgetController::_startListening() {
    // Unlike the other callbacks here, this lambda captures this directly, with no QPointer check.
    _foregroundListening.listen([this] { _start(_listen(), "Listening"); });
}

// Each recognised text reaches speechAnswerHandler through the QPointer-guarded receiver. A
// failure to start listening is shown, and the screen stays usable.
QCoro::Task<> InteractiveTalkWidgetController::_listen() {
    const Self self(this);
    const auto screenDialogs = dialogs();
    // A named receiver: GCC 12 destroys temporaries inside a co_await expression twice.
    std::function<void(const std::string&)> receiver = [self](const std::string& text) {
        if (self)
            self->speechAnswerHandler(text);
    };
    std::optional<std::string> failureText;
    try {
        co_await _mouthAndEars->startListening(std::move(receiver));
    } catch (const std::exception& failure) {
        failureText = describeFailure(failure);
    }
    // Without a microphone the answers can still be chosen by hand.
    if (failureText && self)
        co_await screenDialogs->showError(QStringLiteral("Listening problem"), qText(*failureText));
}

void InteractiveTalkWidgetController::speechAnswerHandler(const std::string& text) {
    // Showing the heard text also clears any near-miss hint before the text is tried as an answer.
    _setShowRecognizedText(text);
    _start(answerSelected(AnswerSource::ByVoice, text), "Accepting a spoken answer");
}

// Accepts one answer for the shown state. It reports and records the answer, highlights it for
// timings.highlight, moves the machine to the next state, shows a lesson summary if one ended,
// waits, and then asks the next question.
QCoro::Task<> InteractiveTalkWidgetController::answerSelected(AnswerSource source, std::string text) {
    // One answer per state: a text recognised while the accepted one is highlighted is not a second answer.
    if (_selectedAnswer)
        co_return;
    const Self self(this);
    // A text matching no answer gives no next state, and only a spoken miss gets a near-miss hint.
    const auto [answer, nextState] = _talkStateMachine->getNextStateFromAnswer(text);
    if (!nextState) {
        if (source == AnswerSource::ByVoice)
            _showNearMiss(text);
        co_return;
    }
    // An answer can match without being on a card; then nothing is reported or recorded, though
    // the state still advances. With cards [a, b, c], answer b gives position 1.
    const auto found = std::find(_answers.begin(), _answers.end(), answer);
    const bool displayed = found != _answers.end();
    const auto position = static_cast<std::size_t>(found - _answers.begin());
    log("answerSelected(): foundAnswer: " + (displayed ? "(" + std::to_string(position) + ", true)" : "null"));
    if (displayed && _questionStartMs) {
        if (source == AnswerSource::ByVoice) {
            // A spoken answer counts as helped when showAnswer revealed its card beforehand.
            _reportIfQuestion(answer, _answerShown[position] ? AnswerEvent::AnswerFromAsrWithHelp
                                                            : AnswerEvent::AnswerFromAsrWithoutHelp);
            _startPointsBaloon();
        } else {
            _reportIfQuestion(answer, AnswerEvent::AnswerSelectedManually);
        }
    }
    if (displayed && _questionVisit) {
        const AnswerWay way =
            source == AnswerSource::ByHand ? AnswerWay::SelectedByHand : _questionVisit->spokenWay(*answer);
        _recordPractice(answer.get(), way);
        if (_summaryInPlay)
            _summaryInPlay->count(way);
    }
    // Called before the machine moves, because _summaryStarts compares the state still shown with
    // nextState.
    _summaryStarts(nextState);
    // A set _selectedAnswer disables the buttons and the repeat, and makes any further answer to
    // this state return at the top.
    _selectedAnswer = answer;
    _redraw();

    // Copies taken so that the awaits below do not depend on this controller; the timings are
    // copied by value.
    const auto mouth = _mouthAndEars;
    const auto machine = _talkStateMachine;
    const auto timings = _services.timings;
    co_await mouth->stopListening();
    co_await QCoro::sleepFor(timings.highlight);
    // The screen may have closed during the highlight; past this point members are touched only
    // while self is alive.
    if (!self)
        co_return;
    _stopPointsBaloon();
    // The busy layer stays up while the machine loads the next state.
    _setBusy(true);
    std::optional<std::string> switchFailure;
    try {
        co_await machine->setNextState(nextState);
    } catch (const std::exception& failure) {
        log(stackTraceOf(failure));
        switchFailure = describeFailure(failure);
    }
    // After a failed switch the error is shown, and the flow goes on with whichever state the
    // machine now has.
    if (switchFailure && self)
        co_await _showLoadingError(*switchFailure);
    if (!self)
        co_return;
    _setBusy(false);
    const bool summaryShown = _summaryEnds();
    _updateAnswerList();
    _redraw();
    // The extra summary wait happens only when the machine is back at lesson selection with a
    // summary under way.
    if (summaryShown)
        co_await QCoro::sleepFor(timings.summary);
    co_await QCoro::sleepFor(timings.beforeSentence);
    if (self)
        co_await sayTheQuestion();
}

bool InteractiveTalkWidgetController::canRepeatQuestion() const {
    // Repeating during the highlight would let the learner answer the same question again.
    return _canRepeatQuestion && !_selectedAnswer;
}

void InteractiveTalkWidgetController::repeatQuestion() {
    if (canRepeatQuestion())
        _start(sayTheQuestion(), "Repeating the question");
}

void InteractiveTalkWidgetController::showAnswer(int index) {
    // Indices from the view outside the cards are ignored, as in sayAnswer and selectAnswer.
    if (!answerButtonsEnabled() || index < 0 || static_cast<std::size_t>(index) >= _answers.size())
        return;
    // Revealing a card only shows it and reports the click; the answer is still to be given.
    _answerShown[static_cast<std::size_t>(index)] = true;
    _redraw();
    _reportIfQuestion(_answers[static_cast<std::size_t>(index)], AnswerEvent::ShowAnswerClicked);
}

void InteractiveTalkWidgetController::sayAnswer(int index) {
    if (!answerButtonsEnabled() || index < 0 || static_cast<std::size_t>(index) >= _answers.size())
        return;
    const auto& answer = _answers[static_cast<std::size_t>(index)];
    _reportIfQuestion(answer, AnswerEvent::SayAnswerClicked);
    _setShowRecognizedText("");
    // Speaks the answer's first learning-language form, or an empty text if it has none, and then
    // listens again.
    _speakThenListen(answer->learningLang.empty() ? std::string() : answer->learningLang.front());
}

void InteractiveTalkWidgetController::selectAnswer(int index) {
    if (!answerButtonsEnabled() || index < 0 || static_cast<std::size_t>(index) >= _answers.size())
        return;
    const auto& answer = _answers[static_cast<std::size_t>(index)];
    // A hand choice takes the same path as speech, using the first learning-language form as its
    // text.
    _start(answerSelected(AnswerSource::ByHand, answer->learningLang.empty() ? "" : answer->learningLang.front()),
           "Selecting an answer");
}

// Closing the summary means clearing its lines, which emits lessonSummaryChanged only if lines
// were shown.
void InteractiveTalkWidgetController::closeSummary() { _setSummaryLines({}); }

std::optional<int> InteractiveTalkWidgetController::_percentInPlay() const {
    const auto& record = _talkStateMachine->lessonSelectionState->currentProgress;
    if (!record)
        return std::nullopt;
    // With no current progress record there is no percentage.
    return ProgressOperations::calculateLessonProgressPercent(record.get());
}

// A summary starts only on the step from the lesson selection shown to a question state. It takes
// the lesson's percentage before any answer and clears a summary still on screen.
void InteractiveTalkWidgetController::_summaryStarts(const TalkStatePtr& next) {
    if (!std::dynamic_pointer_cast<LessonSelectionTalkState>(_shownState) ||
        !std::dynamic_pointer_cast<QuestionTalkState>(next))
        return;
    _summaryInPlay.emplace();
    _summaryInPlay->percentBefore = _percentInPlay();
    _setSummaryLines({});
}

// Ends the summary once the machine is back at lesson selection and returns true so the caller
// waits timings.summary. In any other state the summary keeps counting.
bool InteractiveTalkWidgetController::_summaryEnds() {
    const auto& selection = _talkStateMachine->lessonSelectionState;
    if (!_summaryInPlay || _talkStateMachine->currentState() != selection)
        return false;
    // Copied out and reset first, so each summary ends only once.
    LessonSummary summary = *_summaryInPlay;
    _summaryInPlay.reset();
    summary.percentAfter = _percentInPlay();
    if (_reviewAgenda)
        summary.dueByTomorrow = _reviewAgenda->dueByTomorrowCount(selection->learningLang, selection->knownLang);

    QStringList lines{
        QStringLiteral("Said without help: %1").arg(summary.answeredWithoutHelp()),
        QStringLiteral("Said with help: %1").arg(summary.answeredWithHelp()),
        QStringLiteral("Chosen by hand: %1").arg(summary.answeredByHand()),
    };
    // Both percentages must exist: 40 before and 55 after gives "Lesson progress: 40 % before, 55
    // % now".
    if (summary.percentBefore && summary.percentAfter)
        lines.append(QStringLiteral("Lesson progress: %1 % before, %2 % now")
                         .arg(*summary.percentBefore)
                         .arg(*summary.percentAfter));
    if (summary.dueByTomorrow)
        lines.append(QStringLiteral("Phrases due for review by tomorrow: %1").arg(*summary.dueByTomorrow));
    if (summary.handAnswersLeftItAtZero())
        lines.append(QStringLiteral("Answers chosen by hand count nothing in the lesson's percentage: "
                                    "say them aloud to raise it."));
    _setSummaryLines(std::move(lines));
    return true;
}

void InteractiveTalkWidgetController::_setSummaryLines(QStringList lines) {
    if (lines == _summaryLines)
        return;
    _summaryLines = std::move(lines);
    emit lessonSummaryChanged();
}

void InteractiveTalkWidgetController::openSettings() { _start(_settings(), "Speech settings"); }

QCoro::Task<> InteractiveTalkWidgetController::_settings() {
    auto showing = dialogs()->showSpeechSettings(_mouthAndEars);
    co_await showing;
}

void InteractiveTalkWidgetController::exit() { _start(_exit(), "Exit"); }

// Confirms, stops all speech with the busy layer up, then closes, checking after each await that
// the screen still exists.
QCoro::Task<> InteractiveTalkWidgetController::_exit() {
    const Self self(this);
    const auto mouth = _mouthAndEars;
    const bool yes = co_await dialogs()->confirm(QStringLiteral("Do you really want to exit student mode?"),
                                                         QStringLiteral("Exit?"));
    if (!yes || !self)
        co_return;
    _setBusy(true);
    co_await mouth->stopAll();
    if (!self)
        co_return;
    _setBusy(false);
    close();
}

void InteractiveTalkWidgetController::applicationStateChanged(Qt::ApplicationState state) {
    _foregroundListening.applicationStateChanged(state, *_mouthAndEars);
}

// Repeat is allowed while Listening, Stopped or Speaking; _redraw then sends this together with
// the button and busy states that depend on the same speech state.
void InteractiveTalkWidgetController::mouthAndEarsStateChanged(MouthAndEarsState state) {
    _status.setState(state);
    _canRepeatQuestion = state == MouthAndEarsState::Listening || state == MouthAndEarsState::Stopped ||
                         state == MouthAndEarsState::Speaking;
    _redraw();
}

// Level changes go only to the field and the status object and never trigger _redraw.
void InteractiveTalkWidgetController::onAmplitudeChanged(double levelDb) {
    _amplitude = levelDb;
    _status.setLevelDb(levelDb);
}

void InteractiveTalkWidgetController::asrInProgressCallback(bool inProgress) {
    _asrInProgress = inProgress;
    _status.setBusy(inProgress);
}

// Rebuilds every per-card vector to the length of _answers, since _redraw and _isRevealed index
// them by card position. Clearing the selected answer lets each new state accept one new answer.
void InteractiveTalkWidgetController::_updateAnswerList() {
    _selectedAnswer.reset();
    _shownState = _talkStateMachine->currentState();
    _answers.clear();
    _progressPercents.clear();
    _pointsToGet.clear();
    if (const auto basic = std::dynamic_pointer_cast<BasicTalkState>(_shownState)) {
        _answers = basic->answersToMatch();
        _progressPercents.assign(_answers.size(), std::nullopt);
        _pointsToGet.assign(_answers.size(), std::nullopt);
    } else if (const auto selection = std::dynamic_pointer_cast<LessonSelectionTalkState>(_shownState)) {
        _answers = selection->sortedAnswers;
        const auto percents = selection->getAnswerProgressPercent();
        _progressPercents.assign(percents.begin(), percents.end());
        // resize pads with empty values or cuts, so the percents line up with the sorted answers:
        // 3 answers and 2 percents give [p0, p1, none].
        _progressPercents.resize(_answers.size());
        if (selection->reviewAnswer) {
            // The review answer goes in front as card 0, with no percentage, and both vectors are
            // shifted alike.
            _answers.insert(_answers.begin(), selection->reviewAnswer);
            _progressPercents.insert(_progressPercents.begin(), std::nullopt);
        }
        _pointsToGet.assign(_answers.size(), std::nullopt);
    } else if (const auto question = std::dynamic_pointer_cast<QuestionTalkState>(_shownState)) {
        _answers = question->answersOrdered();
        _progressPercents.assign(_answers.size(), std::nullopt);
        for (const auto& answer : _answers)
            _pointsToGet.push_back(question->_calculatePointsToGet(*answer));
    }
    // Every card starts hidden, but _isRevealed ignores this for basic and selection states.
    _answerShown.assign(_answers.size(), false);
    _followQuestionVisit();
}

// A visit lasts as long as the same question state is shown. On any other state the old visit is
// recorded as skipped, which does nothing if it was already finished, and a new visit begins only
// for a question state.
void InteractiveTalkWidgetController::_followQuestionVisit() {
    if (_questionVisit && _questionVisit->isOf(_shownState))
        return;
    _recordPractice(nullptr, AnswerWay::Skipped);
    _questionVisit.reset();
    if (const auto question = std::dynamic_pointer_cast<QuestionTalkState>(_shownState))
        _questionVisit.emplace(question, question->lessonId);
}

// Records at most once per visit: finished() stops repeats, so the skip recorded by the destructor
// after an answer adds nothing.
void InteractiveTalkWidgetController::_recordPractice(const Answer* answer, AnswerWay way) {
    if (!_questionVisit || _questionVisit->finished())
        return;
    const PracticeMoment moment{std::chrono::milliseconds(_services.clock->now().toMSecsSinceEpoch())};
    _services.practice->record(_questionVisit->finish(answer, way, moment, _talkStateMachine->learningLang,
                                                      _talkStateMachine->knownLang));
}

void InteractiveTalkWidgetController::_setShowRecognizedText(const std::string& text) {
    // Whatever the box shows next, a near miss shown under it was about the text before.
    _setNearMiss({});
    // Stored in lower case, so "Hello" and "hello" count as the same text and emit nothing.
    const QString lower = qText(text).toLower();
    if (lower == _recognizedText)
        return;
    _recognizedText = lower;
    emit recognizedTextChanged();
}

void InteractiveTalkWidgetController::_showNearMiss(const std::string& heard) {
    const auto nearMiss = NearMissFinder::findNearMiss(_talkStateMachine->currentState()->answersToMatch(), heard);
    // When no near miss is found nothing is shown; the earlier hint was already cleared when the
    // text was displayed.
    if (nearMiss)
        _setNearMiss(NearMissNotice::forView(*nearMiss, qText(heard)));
}

void InteractiveTalkWidgetController::_setNearMiss(QVariantMap nearMiss) {
    if (nearMiss == _nearMiss)
        return;
    _nearMiss = std::move(nearMiss);
    emit nearMissChanged();
}

void InteractiveTalkWidgetController::_reportIfQuestion(const AnswerPtr& answer, AnswerEvent event) {
    const auto question = std::dynamic_pointer_cast<QuestionTalkState>(_shownState);
    // Only question states with a started timer report. A start at 10000 ms and now at 12500 ms
    // give elapsedMs 2500.
    if (!question || !_questionStartMs)
        return;
    const std::int64_t elapsedMs = _services.clock->now().toMSecsSinceEpoch() - *_questionStartMs;
    question->reportAnswerEvent(*answer, elapsedMs, event);
    // The visit notes the event only when it belongs to this same question state.
    if (_questionVisit && _questionVisit->isOf(question))
        _questionVisit->note(*answer, event, elapsedMs);
}

// Basic and selection cards always show their text; question cards show it only after showAnswer.
bool InteractiveTalkWidgetController::_isRevealed(std::size_t index) const {
    return std::dynamic_pointer_cast<BasicTalkState>(_shownState) ||
           std::dynamic_pointer_cast<LessonSelectionTalkState>(_shownState) || _answerShown[index];
}

void InteractiveTalkWidgetController::_setBusy(bool busy) {
    _isBusy = busy;
    _redraw();
}

// Recomputes every value the view reads and emits each change signal only when the value differs
// from the last one emitted, so it can be called after any change.
void InteractiveTalkWidgetController::_redraw() {
    const auto& sentence = _talkStateMachine->currentState()->sentence;
    if (sentence.learningLang != _shownSentence.learningLang || sentence.knownLang != _shownSentence.knownLang) {
        _shownSentence = sentence;
        emit sentenceChanged();
    }
    const auto& reviewAnswer = _talkStateMachine->lessonSelectionState->reviewAnswer;
    // Only the review answer's card carries this count, under "due".
    const int dueCount = static_cast<int>(_talkStateMachine->lessonSelectionState->duePhraseCount);
    QVariantList cards;
    for (std::size_t i = 0; i < _answers.size(); ++i) {
        const auto& answer = *_answers[i];
        const auto optionalInt = [](const std::optional<int>& value) { return value ? QVariant(*value) : QVariant(); };
        cards.append(QVariantMap{
            {"learning", qText(answer.learningLang.empty() ? std::string() : answer.learningLang.front())},
            {"known", qText(answer.knownLang)},
            {"revealed", _isRevealed(i)},
            {"percent", optionalInt(_progressPercents[i])},
            {"points", optionalInt(_pointsToGet[i])},
            {"selected", _answers[i] == _selectedAnswer},
            {"due", _answers[i] == reviewAnswer ? QVariant(dueCount) : QVariant()},
        });
    }
    // Cards are compared as whole lists, so a change to any one card sends all of them again.
    if (cards != _answerCards) {
        _answerCards = std::move(cards);
        emit answersChanged();
    }
    if (canRepeatQuestion() != _shownCanRepeat) {
        _shownCanRepeat = canRepeatQuestion();
        emit canRepeatQuestionChanged();
    }
    if (busyLayerShown() != _shownBusyLayer) {
        _shownBusyLayer = busyLayerShown();
        emit busyLayerShownChanged();
    }
    if (answerButtonsEnabled() != _shownButtonsEnabled) {
        _shownButtonsEnabled = answerButtonsEnabled();
        emit answerButtonsEnabledChanged();
    }
    if (unsentProgressNotice() != _shownUnsentProgressNotice) {
        _shownUnsentProgressNotice = unsentProgressNotice();
        emit unsentProgressNoticeChanged();
    }
}

} // namespace orvalo
