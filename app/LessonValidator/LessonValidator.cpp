/*
 * Runs each lesson answer through speech synthesis and then recognition, and checks whether the
 * recognised text still selects that answer under student-mode matching. The constructor picks the
 * speech source, espeak-ng or the recogniser's own synthesis, and initializeAsr must finish before
 * any validation, or validateAnswer throws. validate feeds the title and every answer to
 * validateAnswer in order. Each check appends an entry and bumps a count in the one report shared
 * by the whole run. dispose releases the recogniser when the run is done.
 */
#include "LessonValidator.h"

#include "LessonModel/LessonOperations.h"
#include "LessonModel/NearMissFinder.h"
#include "OvASR/OvASRBuilder.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <cmath>

namespace orvalo {

// _langProps is looked up from the moved-in _learningLang, which only works because _learningLang
// is declared before _langProps.
LessonValidator::LessonValidator(std::string learningLang, ValidatorSpeech speech, AsrFactory createAsr)
    : _learningLang(std::move(learningLang)), _langProps(Languages::find(_learningLang)),
      _createAsr(createAsr ? std::move(createAsr) : AsrFactory(&OvASRBuilder::createAsr)) {
    if (!_langProps)
        throw Exception("Unsupported language code: " + _learningLang);
    if (speech == ValidatorSpeech::espeak)
        _espeak = std::make_unique<EspeakSynthesizer>(_learningLang);
}

// Starts at 1 for the title, then adds each question's answers; two questions with 3 and 2 answers
// give 6.
std::size_t LessonValidator::checkCount(const Lesson& lesson) {
    std::size_t count = 1;
    for (const auto& question : lesson.questions)
        count += question->answers.size();
    return count;
}

QCoro::Task<> LessonValidator::initializeAsr() {
    auto creating = _createAsr(_learningLang);
    // _asr stays null until the factory's task completes, so validateAnswer refuses to run before
    // this has been awaited.
    _asr = co_await creating;
}

std::string LessonValidator::scoreLine(int correct, int failed) {
    const int total = correct + failed;
    // 2 correct and 1 failed give 66.67, rounded by lround to 67.
    const long percent = std::lround(100.0 * correct / total);
    return std::to_string(percent) + " % correct (" + std::to_string(correct) + " correct, " +
           std::to_string(failed) + " failed, " + std::to_string(total) + " total)";
}

QCoro::Task<> LessonValidator::validate(LessonPtr lesson) {
    // The title is checked as an answer whose single wording is the title, with the description
    // standing in as its translation.
    auto title = std::make_shared<Answer>();
    title->learningLang = {lesson->title};
    title->knownLang = lesson->description;
    auto checkingTitle = validateAnswer(title);
    // An exception from any check ends the lesson here, and the remaining answers go unchecked.
    co_await checkingTitle;
    for (const auto& question : lesson->questions) {
        for (const auto& answer : question->answers) {
            auto checking = validateAnswer(answer);
            co_await checking;
        }
    }
    // The counts cover every lesson validated so far, so the line shows the running score of the
    // whole run. The guard keeps scoreLine from dividing by a zero total.
    if (_report.correct + _report.failed > 0)
        log(scoreLine(_report.correct, _report.failed));
}

QCoro::Task<> LessonValidator::validateAnswer(AnswerPtr answer) {
    if (answer->learningLang.empty())
        throw Exception("An answer has no wording to validate (translation: " + answer->knownLang + ")");
    if (!_asr)
        throw Exception("The recognizer is not initialized");
    // Only the first wording is spoken; the other wordings take part only in the matching below.
    const std::string text = answer->learningLang.front();
    log("Validating " + text + "...");
    // The spoken sentence is the language's imGood text, a space, then the answer.
    const std::string sentence = std::string(_langProps->imGood) + " " + text;
    OvRecognizeInput speech;
    if (_espeak) {
        speech = _espeak->synthesizeAnswer(sentence);
    } else {
        auto synthesizing = _asr->tts(sentence);
        speech = co_await synthesizing;
    }
    auto recognizing = _asr->recognize(std::move(speech));
    const std::string recognized = co_await recognizing;
    // The answer is matched alone, so a non-null result means the recognised text selects this
    // very answer.
    const bool matched = LessonOperations::selectAnswerFromList({answer}, recognized) != nullptr;
    std::optional<ClosestVariant> closest;
    if (matched) {
        ++_report.correct;
    } else {
        log("       Answer didn't match: " + recognized + ".");
        ++_report.failed;
        // The nearest variant is computed only for failures, so matched entries keep an empty
        // closest.
        closest = NearMissFinder::closestVariant({answer}, recognized);
    }
    _report.entries.push_back({text, recognized, matched, std::move(closest)});
}

QCoro::Task<> LessonValidator::dispose() {
    if (!_asr)
        co_return;
    // Moving _asr out first makes a second dispose a no-op, while the local pointer keeps the
    // recogniser alive through the await.
    auto asr = std::move(_asr);
    auto disposing = asr->dispose();
    co_await disposing;
}

} // namespace orvalo
