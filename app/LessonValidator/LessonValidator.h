#pragma once

#include "ValidationReport.h"

#include "Languages/Languages.h"
#include "LessonModel/Lesson.h"
#include "OvASR/EspeakSynthesizer.h"
#include "OvASR/OvASRInterface.h"

#include <functional>
#include <memory>
#include <string>

namespace orvalo {

/// Where the validator's speech comes from: espeak-ng in the learning
/// language's voice, or the recogniser's own synthesis, which is switched off
/// and gives silence (a quick check that the lessons load).
enum class ValidatorSpeech { espeak, recognizerSilence };

/// Checks whether answers survive synthesis followed by recognition, using
/// the matching of student mode. One validator serves a whole run; its report
/// and counts span every lesson of the run. Prints through the app's log.
class LessonValidator {
public:
    using AsrFactory = std::function<QCoro::Task<std::shared_ptr<OvASRInterface>>(std::string language)>;

    /// Throws orvalo::Exception for a learning language the table lacks, and
    /// with espeak speech when espeak-ng has no voice for it.
    /// `createAsr` is OvASRBuilder::createAsr unless a test gives another.
    explicit LessonValidator(std::string learningLang, ValidatorSpeech speech = ValidatorSpeech::espeak,
                             AsrFactory createAsr = {});

    /// Creates the recogniser for the learning language.
    QCoro::Task<> initializeAsr();
    /// The title (with the description as its translation) first, then every
    /// answer of every question in order; prints the run's score afterwards.
    QCoro::Task<> validate(LessonPtr lesson);
    /// Throws orvalo::Exception for an answer without wordings.
    QCoro::Task<> validateAnswer(AnswerPtr answer);
    /// How many checks `lesson` makes: its title and every answer.
    static std::size_t checkCount(const Lesson& lesson);
    /// Releases the recogniser, ending its worker.
    QCoro::Task<> dispose();

    ValidationReport& report() { return _report; }

    /// "67 % correct (2 correct, 1 failed, 3 total)"; halves round away from zero.
    static std::string scoreLine(int correct, int failed);

private:
    std::string _learningLang;
    const LangProps* _langProps;
    AsrFactory _createAsr;
    std::unique_ptr<EspeakSynthesizer> _espeak;
    std::shared_ptr<OvASRInterface> _asr;
    ValidationReport _report;
};

} // namespace orvalo
