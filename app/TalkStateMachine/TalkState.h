#pragma once

#include "LessonModel/Answer.h"
#include "LessonModel/TranslationPair.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace orvalo {

class TalkState;
using TalkStatePtr = std::shared_ptr<TalkState>;

/// An asynchronous hook; an empty function means no hook.
using TalkHook = std::function<QCoro::Task<>()>;

/// One moment of the conversation: what the app says and which answers it accepts.
class TalkState {
public:
    explicit TalkState(TranslationPair sentence) : sentence(std::move(sentence)) {}
    virtual ~TalkState() = default;

    TranslationPair sentence;
    TalkHook onEnter;
    TalkHook onExit;

    /// Refreshes the offered answers before the sentence is said.
    virtual QCoro::Task<> reloadAnswers();
    /// The answers a recognised text is matched against, in matching order.
    virtual std::vector<AnswerPtr> answersToMatch() const = 0;
    /// Where a matched answer (one of answersToMatch()) leads.
    virtual TalkStatePtr nextStateFor(const AnswerPtr& answer) = 0;
};

} // namespace orvalo
