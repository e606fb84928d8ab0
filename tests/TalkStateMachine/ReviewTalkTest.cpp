/*
 * Tests the review of due phrases in the talk state machine and the ReviewAgenda that finds them.
 * ReviewTalk puts in-memory lessons, progress records, an outbox and a RecordedPractice history
 * behind a TalkStateMachine whose ReviewAgenda reads that history at a fixed clock time. Events
 * are recorded relative to that time before start(), which builds the machine for a language pair,
 * loads the lesson choice's answers and enters it. The tests check when the review answer is
 * offered and how it is said in each language, which questions it asks and in what order, where
 * the results are saved, and how the agenda counts due phrases by day.
 */
#include "TalkFakes.h"
#include "TalkStateMachine/QuestionTalkState.h"
#include "TalkStateMachine/ReviewAgenda.h"
#include "TalkStateMachine/TalkStateMachine.h"
#include "support/PracticeEventOf.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// A lesson whose questions each accept the answer "answer to " + the question.
LessonPtr lessonOf(std::string title, const std::vector<std::string>& asks, std::string learning = "en",
                   std::string known = "pl") {
    // The lesson's learning and known languages form the pair that review filters on.
    auto made = std::make_shared<Lesson>();
    made->title = std::move(title);
    made->description = "opis";
    made->learningLang = std::move(learning);
    made->knownLang = std::move(known);
    for (const auto& ask : asks) {
        auto question = std::make_shared<Question>();
        // Practice events name a question by this text, so it must match the ask strings given to
        // practiceEventOf.
        question->ask->learningLang = ask;
        question->ask->knownLang = "?";
        auto answer = std::make_shared<Answer>();
        // Every question accepts exactly one answer, which the review test speaks back to move on.
        answer->learningLang = {"answer to " + ask};
        answer->knownLang = "tr";
        question->answers.push_back(answer);
        made->questions.push_back(question);
    }
    return made;
}

/// The conversation at the lesson choice, at 9:00 on 16 December 2026, over a
/// practice history kept in memory.
struct ReviewTalk {
    std::shared_ptr<FakeLessonRepository> lessons = std::make_shared<FakeLessonRepository>();
    std::shared_ptr<FakeProgressRepo> progress = std::make_shared<FakeProgressRepo>();
    std::shared_ptr<ProgressOutbox> outbox = temporaryOutbox();
    std::shared_ptr<RecordedPractice> practice = std::make_shared<RecordedPractice>();
    std::shared_ptr<const FixedClock> clock = std::make_shared<FixedClock>(QTime(9, 0));
    std::unique_ptr<TalkStateMachine> machine;

    // Relative to the fixed clock, so daysAgo(3) is three days before its 9:00.
    QDateTime daysAgo(int days) const { return clock->now().addDays(-days); }

    LessonSelectionTalkState& start(std::string learningLang = "en", std::string knownLang = "pl") {
        // The two empty TalkHooks add no side effects, and the ReviewAgenda shares the same
        // practice history and clock as the test.
        machine = std::make_unique<TalkStateMachine>(std::move(learningLang), std::move(knownLang), *clock, lessons,
                                                     progress, outbox, TalkHook(), TalkHook(),
                                                     std::make_shared<ReviewAgenda>(practice, clock));
        auto& selection = *machine->lessonSelectionState;
        // The answers are loaded before the state is entered, so the review offer and due count
        // are already in place when the test reads them.
        runTask(selection.reloadAnswers());
        runTask(machine->setNextState(machine->lessonSelectionState));
        return selection;
    }

    /// The questions from the current state to the lesson choice, asked in order.
    std::vector<std::string> askedUntilTheChoice(TalkStatePtr state) const {
        std::vector<std::string> asked;
        // A review is built ahead as a chain of question states linked by nextState, so it can be
        // walked without answering.
        while (auto* question = dynamic_cast<QuestionTalkState*>(state.get())) {
            asked.push_back(question->sentence.learningLang);
            state = question->nextState;
        }
        // The chain must end back at the lesson choice.
        EXPECT_EQ(state, machine->lessonSelectionState);
        return asked;
    }
};

} // namespace

TEST(Review, OfferedFirstWithTheNumberOfDuePhrasesOnlyWhileSomeAreDue) {
    ReviewTalk talk;
    const auto colours = lessonOf("Colours", {"Sky?", "Grass?"});
    talk.lessons->lessons = {colours};
    // Sky? was chosen by hand three days ago, so it is due; Grass? is not, which gives a due count
    // of one.
    talk.practice->record(practiceEventOf(colours->makeUniqueId(), "Sky?", AnswerWay::SelectedByHand, talk.daysAgo(3)));
    // Said at once without help: easy, not due for days.
    talk.practice->record(practiceEventOf(colours->makeUniqueId(), "Grass?", AnswerWay::VoiceUnaided, talk.daysAgo(1)));
    auto& selection = talk.start();

    // The review answer is offered and comes first among the answers to match.
    ASSERT_TRUE(selection.reviewAnswer);
    EXPECT_EQ(selection.duePhraseCount, 1u);
    EXPECT_EQ(selection.reviewAnswer->learningLang, std::vector<std::string>{"Review"});
    EXPECT_EQ(selection.reviewAnswer->knownLang, "Powtórka");
    EXPECT_EQ(selection.answersToMatch().front(), selection.reviewAnswer);

    ReviewTalk nothingDue;
    nothingDue.lessons->lessons = {colours};
    nothingDue.practice->record(practiceEventOf(colours->makeUniqueId(), "Grass?", AnswerWay::VoiceUnaided, nothingDue.daysAgo(1)));
    auto& quiet = nothingDue.start();
    EXPECT_FALSE(quiet.reviewAnswer);
    EXPECT_EQ(quiet.answersToMatch().size(), 1u);
    // With nothing due, saying "review" matches no answer and gives no next state.
    EXPECT_EQ(nothingDue.machine->getNextStateFromAnswer("review").second, nullptr);
}

TEST(Review, ChosenBySayingReviewInTheLearningLanguage) {
    struct Case {
        std::string learning;
        std::string known;
        std::string said;
        std::string translation;
    };
    const std::vector<Case> cases{{"en", "pl", "let's review", "Powtórka"},
                                  {"es", "en", "repaso por favor", "Review"},
                                  {"de", "en", "Wiederholung", "Review"},
                                  {"pt", "de", "revisao", "Wiederholung"},
                                  {"pl", "es", "powtórka", "Repaso"}};
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.learning);
        ReviewTalk talk;
        const auto made = lessonOf("Lesson", {"Q?"}, testCase.learning, testCase.known);
        talk.lessons->lessons = {made};
        // A skipped answer two days ago makes Q? due in the given pair.
        talk.practice->record(practiceEventOf(made->makeUniqueId(), "Q?", AnswerWay::Skipped, talk.daysAgo(2), testCase.learning,
                           testCase.known));
        talk.start(testCase.learning, testCase.known);
        // The word for review in the learning language, even within a longer phrase, selects the
        // review.
        const auto [answer, next] = talk.machine->getNextStateFromAnswer(testCase.said);
        ASSERT_TRUE(next);
        EXPECT_EQ(answer->knownLang, testCase.translation);
        // The review starts with the one due question.
        EXPECT_EQ(next->sentence.learningLang, "Q?");
    }
}

TEST(Review, AsksTheTwentyMostOverdueQuestionsOfThePairsOfferedLessons) {
    ReviewTalk talk;
    std::vector<std::string> asks;
    for (int i = 0; i < 25; ++i)
        asks.push_back("Q" + std::to_string(i) + "?");
    const auto many = lessonOf("Many", asks);
    const auto other = lessonOf("Other", {"Sky?"});
    const auto otherPair = lessonOf("Other pair", {"Himmel?"}, "de", "pl");
    talk.lessons->lessons = {many, other, otherPair};
    // The older the answer the more overdue: Q24 most, Q0 least; "Sky?" between Q12 and Q13.
    for (int i = 0; i < 25; ++i)
        talk.practice->record(practiceEventOf(many->makeUniqueId(), asks[static_cast<std::size_t>(i)], AnswerWay::SelectedByHand,
                           talk.daysAgo(i + 2)));
    // Sky? is 14 days less an hour old, just newer than Q12? at 14 days and older than Q11? at 13,
    // so it is asked between them.
    talk.practice->record(practiceEventOf(other->makeUniqueId(), "Sky?", AnswerWay::SelectedByHand, talk.daysAgo(14).addSecs(3600)));
    // This event belongs to the de-pl pair, so it is not part of an en-pl review.
    talk.practice->record(practiceEventOf(otherPair->makeUniqueId(), "Himmel?", AnswerWay::SelectedByHand, talk.daysAgo(40), "de", "pl"));
    // Events for a lesson that no longer exists, or for a question no longer in its lesson, are
    // not counted.
    talk.practice->record(practiceEventOf("a deleted lesson", "Gone?", AnswerWay::SelectedByHand, talk.daysAgo(50)));
    talk.practice->record(practiceEventOf(many->makeUniqueId(), "Edited away?", AnswerWay::SelectedByHand, talk.daysAgo(50)));
    auto& selection = talk.start();

    // 25 from Many plus Sky? gives 26; the events for the other pair, the deleted lesson and the
    // edited-away question are not in it.
    EXPECT_EQ(selection.duePhraseCount, 26u);
    const auto asked = talk.askedUntilTheChoice(selection.buildTalkStateForReview());
    // Only 20 are asked, most overdue first: Q24? to Q12? is 13, then Sky?, then Q11? to Q6?.
    EXPECT_EQ(asked, (std::vector<std::string>{"Q24?", "Q23?", "Q22?", "Q21?", "Q20?", "Q19?", "Q18?",
                                               "Q17?", "Q16?", "Q15?", "Q14?", "Q13?", "Q12?", "Sky?",
                                               "Q11?", "Q10?", "Q9?", "Q8?", "Q7?", "Q6?"}));
}

TEST(Review, ResultsGoToEachOriginalLessonsProgressRecord) {
    ReviewTalk talk;
    const auto colours = lessonOf("Colours", {"Sky?", "Grass?"});
    const auto animals = lessonOf("Animals", {"Cat?", "Dog?"});
    talk.lessons->lessons = {colours, animals};
    talk.practice->record(practiceEventOf(colours->makeUniqueId(), "Sky?", AnswerWay::SelectedByHand, talk.daysAgo(3)));
    talk.practice->record(practiceEventOf(animals->makeUniqueId(), "Dog?", AnswerWay::SelectedByHand, talk.daysAgo(2)));
    // Grass? at four days, Sky? at three and Dog? at two are due; Cat? has no event and is not
    // asked.
    talk.practice->record(practiceEventOf(colours->makeUniqueId(), "Grass?", AnswerWay::VoiceAfterReveal, talk.daysAgo(4)));
    auto& selection = talk.start();

    auto [answer, state] = talk.machine->getNextStateFromAnswer("review");
    ASSERT_TRUE(state);
    runTask(talk.machine->setNextState(state));
    std::vector<std::string> lessonsAsked;
    // time grows by 1000 for each question, and the loop ends once the current state is no longer
    // a question.
    for (int time = 1000; auto* question = dynamic_cast<QuestionTalkState*>(talk.machine->currentState().get());
         time += 1000) {
        lessonsAsked.push_back(question->lessonId);
        std::tie(answer, state) = talk.machine->getNextStateFromAnswer("answer to " + question->sentence.learningLang);
        ASSERT_TRUE(answer);
        // The reported time lets each answer be traced to its place in the order.
        question->reportAnswerEvent(*answer, time, AnswerEvent::AnswerFromAsrWithoutHelp);
        runTask(talk.machine->setNextState(state));
    }

    EXPECT_EQ(lessonsAsked, (std::vector<std::string>{colours->makeUniqueId(), colours->makeUniqueId(),
                                                      animals->makeUniqueId()}));
    EXPECT_EQ(talk.machine->currentState(), talk.machine->lessonSelectionState);
    // Results are stored under the lesson each question came from, never under a record of the
    // review itself.
    ASSERT_EQ(talk.progress->stored.size(), 2u); // one record per lesson, no made-up one
    const auto timeOf = [&](const LessonPtr& lesson, const std::string& ask) {
        const auto& record = selection.progressByLessonId.at(lesson->makeUniqueId());
        return record->questions.at(ask)->answers.at("answer to " + ask)->timeToAnswerWithoutHelp;
    };
    // Grass? is the oldest, so it is asked first and gets 1000; Sky? gets 2000 and Dog? 3000.
    EXPECT_EQ(timeOf(colours, "Grass?"), 1000); // most overdue first
    EXPECT_EQ(timeOf(colours, "Sky?"), 2000);
    EXPECT_EQ(timeOf(animals, "Dog?"), 3000);
    EXPECT_EQ(timeOf(animals, "Cat?"), std::nullopt);
    // The outbox is empty after the session.
    EXPECT_TRUE(talk.outbox->records().empty());
}

TEST(ReviewAgenda, CountsByTheLearnersDay) {
    // Answered by hand, a phrase falls due one day after its answer.
    struct Case {
        QDateTime answered;
        std::size_t dueNow;
        std::size_t dueToday;
        std::size_t dueByTomorrow;
    };
    // The clock below gives the same 9:00, so this now stands for the agenda's current time.
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 0));
    const std::vector<Case> cases{
        {now.addDays(-2), 1, 1, 1},
        {now.addDays(-1), 1, 1, 1},
        {now.addDays(-1).addSecs(3600), 0, 1, 1}, // due at 10:00 today
        {now, 0, 0, 1},
        {QDateTime(QDate(2026, 12, 16), QTime(23, 30)), 0, 0, 1}, // due at 23:30 tomorrow
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.answered.toString(Qt::ISODate).toStdString());
        auto practice = std::make_shared<RecordedPractice>();
        practice->record(practiceEventOf("lesson", "Q?", AnswerWay::SelectedByHand, testCase.answered));
        // A phrase of the de-pl pair that is long overdue, which must never appear in any en-pl
        // count.
        practice->record(practiceEventOf("lesson", "Other pair?", AnswerWay::SelectedByHand, now.addDays(-5), "de", "pl"));
        const ReviewAgenda agenda(practice, std::make_shared<FixedClock>(QTime(9, 0)));
        // dueNow lists phrases due at this moment; the other two count phrases due by the end of
        // today and of tomorrow.
        EXPECT_EQ(agenda.duePhrases("en", "pl").size(), testCase.dueNow);
        EXPECT_EQ(agenda.dueTodayCount("en", "pl"), testCase.dueToday);
        EXPECT_EQ(agenda.dueByTomorrowCount("en", "pl"), testCase.dueByTomorrow);
    }
}
