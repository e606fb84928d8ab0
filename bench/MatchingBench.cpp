#include "LessonModel/LessonOperations.h"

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
BENCHMARK_CAPTURE(normalizeVariant, ascii, "Thank you, I'm good.");
BENCHMARK_CAPTURE(normalizeVariant, accented, "Dziękuję, wszystko dobrze.");

} // namespace
