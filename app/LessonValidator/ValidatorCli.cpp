/*
 * Parses the validator's command line and runs one validation: it checks both language codes and
 * that the report can be written, loads the shipped lessons, selects the lessons of the pair, and
 * validates them with progress on standard error. The report is saved before the recogniser is
 * disposed. run turns every failure into an exit status and a message, so runValidator is free to
 * throw.
 */
#include "ValidatorCli.h"

#include "ValidationProgress.h"

#include "Languages/Languages.h"
#include "Support/Exception.h"
#include "Support/Log.h"
#include "crudl/AssetRepository.h"
#include "platform/DirectoryAssetBundle.h"

#include <cstdio>

namespace orvalo {

namespace {

void printError(const std::string& text) {
    // No newline is added; callers end their texts themselves.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// {"en", "es"} gives "[en, es]"; an empty list gives "[]".
std::string listed(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text + "]";
}

void requireLanguage(const std::string& code) {
    if (!Languages::contains(code))
        throw Exception("Unsupported language code: " + code + " (use en, es, de, pt or pl)");
}

} // namespace

const char* ValidatorCli::usage() {
    return "Usage: orvalo_team [--silent] KNOWN LEARNING TITLE|all\n"
           "  Checks the shipped lessons of a language pair: every answer is spoken with\n"
           "  espeak-ng and recognised, and Validation_report_<LEARNING>_<TITLE|all>.csv is\n"
           "  written into the current folder.\n"
           "  KNOWN, LEARNING: en, es, de, pt or pl.\n"
           "  --silent: recognise silence instead of speech, a quick check that lessons load.\n"
           "  Settings: ORVALO_ASSETS_DIR (folder holding assets/), ORVALO_MODEL_DIR (folder\n"
           "  holding base-encoder.int8.onnx, base-decoder.int8.onnx and base-tokens.txt).\n"
           "Usage: orvalo_team --help | --version\n";
}

std::string ValidatorCli::reportFileName(const std::string& learning, const std::string& selector) {
    return "Validation_report_" + learning + "_" + selector + ".csv";
}

QCoro::Task<> ValidatorCli::runValidator(std::string known, std::string learning, std::string selector,
                                         ValidatorSpeech speech) {
    requireLanguage(known);
    requireLanguage(learning);
    // This is checked before loading lessons and creating the recogniser, so a bad report path
    // fails in seconds rather than after the whole run.
    ValidationReport::checkWritable(reportFileName(learning, selector));
    const AssetRepository<Lesson> repository(std::make_shared<DirectoryAssetBundle>(DirectoryAssetBundle::installedRoot()),
                                             "assets/lessons/", &Lesson::fromJson);
    auto loading = repository.getItems();
    const std::vector<LessonPtr> lessons = co_await loading;

    std::vector<LessonPtr> selected;
    for (const auto& lesson : lessons) {
        if (lesson->knownLang != known || lesson->learningLang != learning)
            continue;
        // A lesson of another pair is never selected, even if its title matches.
        if (selector == "all" || lesson->title == selector)
            selected.push_back(lesson);
        // With a single title, the first lesson of the pair with that title ends the search, so
        // any later duplicates are ignored.
        if (selector != "all" && !selected.empty())
            break;
    }
    if (selector != "all" && selected.empty())
        throw Exception("No lesson titled \"" + selector + "\" for learning " + learning + " and known " + known);

    LessonValidator validator(learning, speech);
    auto initializing = validator.initializeAsr();
    co_await initializing;
    std::size_t checks = 0;
    for (const auto& lesson : selected)
        checks += LessonValidator::checkCount(*lesson);
    // The progress object reads the number of entries, which grows by one per check, against the
    // total from checkCount. It lives until this coroutine ends, so lines keep coming through the
    // save and dispose.
    const ValidationProgress progress(checks, [&validator] { return validator.report().entries.size(); });
    // On a failure the validator goes out of scope, which ends its worker.
    for (const auto& lesson : selected) {
        auto validating = validator.validate(lesson);
        co_await validating;
    }
    // If saving throws, dispose is skipped and the recogniser is released by the validator's
    // destructor.
    validator.report().saveToCsv(reportFileName(learning, selector));
    auto disposing = validator.dispose();
    co_await disposing;
}

QCoro::Task<int> ValidatorCli::run(std::vector<std::string> arguments) {
    log("Arguments: " + listed(arguments));
    ValidatorSpeech speech = ValidatorSpeech::espeak;
    std::vector<std::string> positional;
    for (const std::string& argument : arguments) {
        // Options may come anywhere among the arguments; positional arguments beyond the third are
        // ignored.
        if (argument == "--silent") {
            speech = ValidatorSpeech::recognizerSilence;
        } else if (argument.starts_with("--")) {
            printError("Unknown option " + argument + "\n" + usage());
            // Status 2 marks a usage error, kept apart from 1 for a failed run.
            co_return 2;
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() < 3) {
        printError(usage());
        co_return 2;
    }
    try {
        auto running = runValidator(positional[0], positional[1], positional[2], speech);
        co_await running;
    } catch (const std::exception& failure) {
        printError("Validation failed: " + std::string(failure.what()) + "\n");
        co_return 1;
    }
    co_return 0;
}

} // namespace orvalo
