/*
 * Times three parts of answer matching. It picks an answer for a long spoken sentence among 1,000
 * lesson titles, normalises one ASCII and one accented text, and finds a near miss for a ten-word
 * sentence among six answers of six wordings each. Each benchmark builds its inputs before the
 * timed loop, and DoNotOptimize keeps every result from being optimised away.
 */
#include "LessonModel/LessonOperations.h"
#include "LessonModel/NearMissFinder.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace orvalo;

namespace {

// Lesson titles as the lesson choice offers them: mixed scripts and accents.
std::vector<AnswerPtr> lessonTitleAnswers(int count) {
    const std::vector<std::string> stems{"Café und Kuchen", "Na poczcie w Łodzi", "En la estación",
                                         "No mercado", "At the bakery"};
    std::vector<AnswerPtr> answers;
    for (int i = 0; i < count; ++i) {
        auto answer = std::make_shared<Answer>();
        // The five stems cycle by i % 5, and the index suffix keeps every title distinct. For
        // example, i = 7 takes stems[2] and gives "En la estación 7".
        answer->learningLang.push_back(stems[i % stems.size()] + " " + std::to_string(i));
        answers.push_back(std::move(answer));
    }
    return answers;
}

void selectAmongThousandTitles(benchmark::State& state) {
    const auto answers = lessonTitleAnswers(1000);
    const std::string recognised = "I would like to talk about the weather in the mountains, please.";
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonOperations::selectAnswerFromList(answers, recognised));
}
BENCHMARK(selectAmongThousandTitles)->Unit(benchmark::kMicrosecond);

void normalizeVariant(benchmark::State& state, const char* text) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LessonOperations::normalizeText(text));
}
// BENCHMARK_CAPTURE registers normalizeVariant/ascii and normalizeVariant/accented. The accented
// text holds letters that take more than one UTF-8 byte each.
BENCHMARK_CAPTURE(normalizeVariant, ascii, "Thank you, I'm good.");
BENCHMARK_CAPTURE(normalizeVariant, accented, "Dziękuję, wszystko dobrze.");

// A question with 6 answers of 6 wordings each, some accented, 4 to 8 words long.
std::vector<AnswerPtr> sixAnswersOfSixVariants() {
    const std::vector<std::string> stems{"Quiero ir a la estación de tren", "Me gustaría un café con leche",
                                         "Vamos al mercado mañana por la mañana", "No sé dónde está el museo",
                                         "Prefiero viajar en autobús", "Mi hermana vive en Sevilla"};
    // The empty ending keeps the bare stem as a wording. Each stem gets all six endings, so there
    // are 36 wordings in all.
    const std::vector<std::string> endings{"", " hoy", ", por favor", " ahora mismo", " también", " sí"};
    std::vector<AnswerPtr> answers;
    for (const auto& stem : stems) {
        auto answer = std::make_shared<Answer>();
        for (const auto& ending : endings)
            answer->learningLang.push_back(stem + ending);
        answers.push_back(std::move(answer));
    }
    return answers;
}

// Target: at most 0.2 ms for a 10-word text that matches none of them; the median of the repetitions counts.
void findNearMissOfTenWords(benchmark::State& state) {
    const auto answers = sixAnswersOfSixVariants();
    // Ten words close to the first stem plus ", por favor", but with a misspelt word, an extra
    // leading word and "del" for "de", so it equals none of the 36 wordings.
    const std::string recognised = "Bueno quiero ir a la estasion del tren por favor";
    for (auto _ : state)
        benchmark::DoNotOptimize(NearMissFinder::findNearMiss(answers, recognised));
}
// Fifteen repetitions with aggregates only, so the median that the target names appears in the
// report.
BENCHMARK(findNearMissOfTenWords)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(true);

} // namespace
