#pragma once

#include "Async/ScreenController.h"
#include "MouthAndEars/ForegroundListening.h"
#include "MouthAndEars/MouthAndEars.h"
#include "MouthAndEars/MouthAndEarsStatusWidgetController.h"
#include "LessonSummary.h"
#include "PointsBalloonWidgetController.h"
#include "QuestionVisit.h"
#include "Review/PracticeLog.h"
#include "TalkStateMachine/AnswerEvent.h"
#include "TalkStateMachine/TalkStateMachine.h"
#include "platform/DisplayKeepAwake.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace orvalo {

/// The pauses of the conversation; tests shorten them.
struct InteractiveTalkTimings {
    /// From an accepted answer (listening stopped) to the next state.
    std::chrono::milliseconds highlight{2000};
    /// From the switch to the next state to saying its sentence.
    std::chrono::milliseconds beforeSentence{500};
    /// From opening to asking the display to stay awake.
    std::chrono::milliseconds beforeKeepAwake{500};
    /// From a lesson's end, its summary shown, to going on with the conversation.
    std::chrono::milliseconds summary{3000};
};

/// What the student screen is made with.
struct InteractiveTalkServices {
    MouthAndEarsServices speech;
    std::shared_ptr<LessonRepository> lessons;
    std::shared_ptr<ProgressRepo> progress;
    /// The signed-in account's progress not yet on the backend.
    std::shared_ptr<ProgressOutbox> unsentProgress;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<ScreenDialogs> dialogs;
    std::shared_ptr<const AssetBundle> assets;
    /// The folder holding "assets/", for the balloon's pictures.
    QUrl assetsUrl;
    std::shared_ptr<DisplayKeepAwake> keepAwake;
    InteractiveTalkTimings timings;
    /// Picks the balloon's run; empty for a fresh unseeded random source.
    std::function<int(int)> randomBelow;
    /// The signed-in account's practice history; each finished question adds an event.
    std::shared_ptr<PracticeLog> practice;
};

/// The controller of InteractiveTalkWidget.qml, student mode: says the current
/// state's sentence, listens, shows what it understood, lets the learner
/// reveal, hear or pick an answer, reports the learner's actions with their
/// timings to the question state, rewards a spoken answer with the points
/// balloon and moves the conversation on.
///
/// It owns one speech controller and one talk state machine for its whole
/// life; the screen is open exactly as long as this object exists, and its
/// pending work stops touching it once it is gone. Its speech controller starts
/// when the screen is shown.
class InteractiveTalkWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the mode selection")
    Q_PROPERTY(QString sentenceLearning READ sentenceLearning NOTIFY sentenceChanged)
    Q_PROPERTY(QString sentenceKnown READ sentenceKnown NOTIFY sentenceChanged)
    /// The "You say:" box: the last recognised text in lower case.
    Q_PROPERTY(QString recognizedText READ recognizedText NOTIFY recognizedTextChanged)
    /// Under the "You say:" box, the accepted variant a spoken answer came close
    /// to without matching (NearMissNotice); empty when there is none. It goes
    /// with the next recognised text or question and accepts nothing.
    Q_PROPERTY(QVariantMap nearMiss READ nearMiss NOTIFY nearMissChanged)
    /// "Repeat question" works: the speech controller allows it and no accepted answer is highlighted.
    Q_PROPERTY(bool canRepeatQuestion READ canRepeatQuestion NOTIFY canRepeatQuestionChanged)
    /// The busy layer: while the speech controller initialises or the screen works.
    Q_PROPERTY(bool busyLayerShown READ busyLayerShown NOTIFY busyLayerShownChanged)
    /// One map per card: "learning" (first variant), "known", "revealed",
    /// "percent" and "points" (absent when not shown), "selected"; the review's
    /// card, shown first while phrases are due, also has "due", their number.
    Q_PROPERTY(QVariantList answers READ answers NOTIFY answersChanged)
    /// Whether the cards' buttons work: nothing selected, and listening or stopped.
    Q_PROPERTY(bool answerButtonsEnabled READ answerButtonsEnabled NOTIFY answerButtonsEnabledChanged)
    /// One line while progress whose save failed waits on this computer; empty otherwise.
    Q_PROPERTY(QString unsentProgressNotice READ unsentProgressNotice NOTIFY unsentProgressNoticeChanged)
    /// The lines summing up the lesson or review that just ended; empty once the next one starts.
    Q_PROPERTY(QStringList lessonSummary READ lessonSummary NOTIFY lessonSummaryChanged)
    Q_PROPERTY(orvalo::MouthAndEarsStatusWidgetController* status READ status CONSTANT)
    Q_PROPERTY(orvalo::PointsBalloonWidgetController* balloon READ balloon CONSTANT)

public:
    enum class AnswerSource { ByVoice, ByHand };

    /// Opens the screen. Throws orvalo::Exception when `learningLang` is not supported.
    InteractiveTalkWidgetController(std::string learningLang, std::string knownLang,
                                    InteractiveTalkServices services, QObject* parent = nullptr);
    /// Closes the screen: lets the display sleep and disposes of the speech controller.
    ~InteractiveTalkWidgetController() override;

    QString sentenceLearning() const;
    QString sentenceKnown() const;
    QString recognizedText() const { return _recognizedText; }
    QVariantMap nearMiss() const { return _nearMiss; }
    bool canRepeatQuestion() const;
    bool busyLayerShown() const;
    QVariantList answers() const { return _answerCards; }
    bool answerButtonsEnabled() const;
    QString unsentProgressNotice() const;
    QStringList lessonSummary() const { return _summaryLines; }
    MouthAndEarsStatusWidgetController* status() { return &_status; }
    PointsBalloonWidgetController* balloon() { return &_balloon; }

    /// "Repeat question".
    Q_INVOKABLE void repeatQuestion();
    /// "Settings".
    Q_INVOKABLE void openSettings();
    /// "Show answer" on card `index`.
    Q_INVOKABLE void showAnswer(int index);
    /// "Say the answer" on card `index`.
    Q_INVOKABLE void sayAnswer(int index);
    /// "Select this answer" on card `index`.
    Q_INVOKABLE void selectAnswer(int index);
    /// "Exit".
    Q_INVOKABLE void exit();
    /// "Close summary".
    Q_INVOKABLE void closeSummary();

    /// The application's lifecycle changed: listening stops in the background and starts again on return.
    void applicationStateChanged(Qt::ApplicationState state);

    const TalkStateMachine& talkStateMachine() const { return *_talkStateMachine; }
    const std::shared_ptr<MouthAndEars>& mouthAndEars() const { return _mouthAndEars; }

    QCoro::Task<> sayTheQuestion();
    QCoro::Task<> answerSelected(AnswerSource source, std::string text);

signals:
    void sentenceChanged();
    void recognizedTextChanged();
    void nearMissChanged();
    void canRepeatQuestionChanged();
    void busyLayerShownChanged();
    void answersChanged();
    void answerButtonsEnabledChanged();
    void unsentProgressNoticeChanged();
    void lessonSummaryChanged();

protected:
    void onShown() override;

private:
    QCoro::Task<> initializeAsr();
    QCoro::Task<> _keepDisplayAwake();
    /// The recogniser's worker ended: says so and, if the learner wants, starts
    /// a new one; the conversation stays where it is.
    QCoro::Task<> _offerNewRecognizer(std::string reason);
    QCoro::Task<> _settings();
    QCoro::Task<> _exit();
    QCoro::Task<> _showLoadingError(const std::string& failureText);
    void speechAnswerHandler(const std::string& text);
    void _speakThenListen(std::string text);
    void _startListening();
    QCoro::Task<> _listen();
    void _updateAnswerList();
    void _setShowRecognizedText(const std::string& text);
    /// Shows the near miss of a spoken text that matched no answer, if it has one.
    void _showNearMiss(const std::string& heard);
    void _setNearMiss(QVariantMap nearMiss);
    void _startPointsBaloon() { _balloon.start(); }
    void _stopPointsBaloon() { _balloon.stop(); }
    void _reportIfQuestion(const AnswerPtr& answer, AnswerEvent event);
    /// The percentage of the lesson in play; none during a review.
    std::optional<int> _percentInPlay() const;
    /// Starts counting when `next` is a lesson's or review's first question.
    void _summaryStarts(const TalkStatePtr& next);
    /// Ends the summary when the conversation is back at the lesson choice; whether it did.
    bool _summaryEnds();
    void _setSummaryLines(QStringList lines);
    /// Starts a visit when the shown state is a question other than the visited one;
    /// a visited question left unanswered is recorded as skipped.
    void _followQuestionVisit();
    /// Records the practice event of the visited question, once.
    void _recordPractice(const Answer* answer, AnswerWay way);
    std::optional<std::int64_t> _elapsedMs() const;
    bool _isRevealed(std::size_t index) const;
    void _setBusy(bool busy);
    /// Publishes the fields behind the view's properties, each signal only on a real change.
    void _redraw();
    void _start(QCoro::Task<> task, std::string what);

    void mouthAndEarsStateChanged(MouthAndEarsState state);
    void onAmplitudeChanged(double levelDb);
    void asrInProgressCallback(bool inProgress);

    InteractiveTalkServices _services;
    std::shared_ptr<const ReviewAgenda> _reviewAgenda;
    std::shared_ptr<TalkStateMachine> _talkStateMachine;
    std::shared_ptr<MouthAndEars> _mouthAndEars;
    MouthAndEarsStatusWidgetController _status;
    PointsBalloonWidgetController _balloon;

    bool _isBusy = false;
    /// The speech controller's state allows a repeat: Listening, Stopped or Speaking.
    bool _canRepeatQuestion = false;
    double _amplitude = -100.0;
    AnswerPtr _selectedAnswer;
    bool _asrInProgress = false;
    TalkStatePtr _shownState;
    std::vector<AnswerPtr> _answers;
    std::vector<std::optional<int>> _progressPercents;
    std::vector<std::optional<int>> _pointsToGet;
    std::vector<bool> _answerShown;
    std::optional<std::int64_t> _questionStartMs;
    std::optional<QuestionVisit> _questionVisit;
    ForegroundListening _foregroundListening;
    /// The lesson or review in play, counted question by question.
    std::optional<LessonSummary> _summaryInPlay;

    // What the view last saw.
    QString _recognizedText;
    QVariantMap _nearMiss;
    TranslationPair _shownSentence;
    QVariantList _answerCards;
    bool _shownCanRepeat = false;
    bool _shownBusyLayer = true;
    bool _shownButtonsEnabled = false;
    QString _shownUnsentProgressNotice;
    QStringList _summaryLines;
};

} // namespace orvalo
