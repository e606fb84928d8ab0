/*
 * Builds the opening dialogue in the learning language with known-language translations: the
 * greeting, then how-are-you, then lesson selection. It then moves the conversation through these
 * states. A recognised text is matched against the current state's answers to find the next state.
 * Switching runs the leaving state's onExit, then the new state's onEnter, and stops early if the
 * machine is destroyed during onExit.
 */
#include "TalkStateMachine.h"

#include "BasicTalkState.h"
#include "LessonModel/LessonOperations.h"
#include "Support/Exception.h"

namespace orvalo {
namespace {

// Throws before any state is built, so an unsupported learning language leaves nothing half made.
const LangProps& requireLanguage(const std::string& code) {
    const LangProps* props = Languages::find(code);
    if (!props)
        throw Exception("Unsupported learning language: " + code);
    return *props;
}

TranslationPair pairOf(std::string_view learning, std::string_view known) {
    return TranslationPair{std::string(learning), std::string(known)};
}

// An answer with a single learning-language variant and its translation.
AnswerPtr answerOf(std::string_view variant, std::string_view translation) {
    auto answer = std::make_shared<Answer>();
    answer->learningLang = {std::string(variant)};
    answer->knownLang = std::string(translation);
    return answer;
}

// Before 12 gives morning, 12 to 17 afternoon, and 18 on evening; for example, hour 17 gives the
// afternoon text.
std::string_view greetingFor(const LangProps& props, int hour) {
    return hour < 12 ? props.goodMorning : hour < 18 ? props.goodAfternoon : props.goodEvening;
}

// The known-language side of the opening dialogue.
struct OpeningTranslations {
    std::string_view greeting;
    std::string_view howAreYou;
    std::string_view imGood;
    std::string_view whatToTalkAbout;
};

// Polish keeps its own wording; other known languages take their table's texts.
OpeningTranslations openingTranslations(const std::string& knownLang, int hour) {
    // An unknown known language also falls back to the Polish texts, which split the day at 18
    // only.
    const LangProps* known = Languages::find(knownLang);
    if (!known || known->code == "pl")
        return {hour < 18 ? "Dzień dobry." : "Dobry wieczór.", "Jak się masz?", "Dziękuję, dobrze.",
                "Świetnie, o czym chcesz porozmawiać?"};
    return {greetingFor(*known, hour), known->howAreYou, known->imGood, known->whatToTalkAbout};
}

} // namespace

TalkStateMachine::TalkStateMachine(std::string learningLang, std::string knownLang, const Clock& clock,
                                   std::shared_ptr<LessonRepository> lessonCrud,
                                   std::shared_ptr<ProgressRepo> progressRepo,
                                   std::shared_ptr<ProgressOutbox> unsentProgress, TalkHook onLessonStarted,
                                   TalkHook onLessonFinished, std::shared_ptr<const ReviewAgenda> reviewAgenda)
    : learningLang(std::move(learningLang)), knownLang(std::move(knownLang)),
      learningLangProps(requireLanguage(this->learningLang)),
      _currentState(_buildGreetingState(clock, std::move(lessonCrud), std::move(progressRepo),
                                        std::move(unsentProgress), std::move(onLessonStarted),
                                        std::move(onLessonFinished))) {
    // The agenda can only be attached here, after _buildGreetingState has created the selection
    // state.
    lessonSelectionState->reviewAgenda = std::move(reviewAgenda);
}

TalkStatePtr TalkStateMachine::_buildGreetingState(const Clock& clock,
                                                   std::shared_ptr<LessonRepository> lessonCrud,
                                                   std::shared_ptr<ProgressRepo> progressRepo,
                                                   std::shared_ptr<ProgressOutbox> unsentProgress,
                                                   TalkHook onLessonStarted, TalkHook onLessonFinished) {
    const int hour = clock.now().time().hour();
    const LangProps& props = learningLangProps;
    const std::string_view greeting = greetingFor(props, hour);
    const OpeningTranslations known = openingTranslations(knownLang, hour);

    // The selection state is kept in a member so the constructor and later callers can reach it;
    // the how-are-you state leads to it.
    lessonSelectionState = LessonSelectionTalkState::create(
        pairOf(props.whatToTalkAbout, known.whatToTalkAbout), learningLang, knownLang,
        std::move(lessonCrud), std::move(progressRepo), std::move(unsentProgress));
    lessonSelectionState->onLessonStarted = std::move(onLessonStarted);
    lessonSelectionState->onLessonFinished = std::move(onLessonFinished);

    auto howAreYou = std::make_shared<BasicTalkState>(pairOf(props.howAreYou, known.howAreYou));
    howAreYou->nextStates.emplace_back(answerOf(props.imGood, known.imGood), lessonSelectionState);

    auto greetingState = std::make_shared<BasicTalkState>(pairOf(greeting, known.greeting));
    // The learner answers the greeting by saying the same greeting back.
    greetingState->nextStates.emplace_back(answerOf(greeting, known.greeting), howAreYou);
    return greetingState;
}

std::pair<AnswerPtr, TalkStatePtr> TalkStateMachine::getNextStateFromAnswer(std::string_view text) const {
    // Matching is left to LessonOperations, over the state's answers in their matching order.
    const AnswerPtr answer = LessonOperations::selectAnswerFromList(_currentState->answersToMatch(), text);
    if (!answer)
        return {nullptr, nullptr};
    return {answer, _currentState->nextStateFor(answer)};
}

QCoro::Task<> TalkStateMachine::setNextState(TalkStatePtr state) {
    // Taken before any hook runs; if the machine is destroyed meanwhile this weak pointer expires,
    // and members must not be touched after that.
    const std::weak_ptr<const int> alive = _lifetime;
    if (_currentState->onExit) {
        // Keep the state alive through its own hook even if the hook ends the lesson.
        const TalkStatePtr leaving = _currentState;
        co_await leaving->onExit();
        if (alive.expired())
            co_return;
    }
    _currentState = std::move(state);
    if (_currentState->onEnter) {
        const TalkStatePtr entered = _currentState;
        // No lifetime check follows onEnter because nothing of the machine is used after it.
        co_await entered->onEnter();
    }
}

} // namespace orvalo
