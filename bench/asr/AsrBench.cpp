// Costs of recognition with the model in ORVALO_BENCH_MODEL_DIR (default: the
// tiny test model): the engine alone, through the worker process, loading, and
// the longest stall of the calling thread's event loop while the worker decodes;
// and the cost of voice-activity detection per 100 ms chunk (shipped weights).

#include "OvASR/OvASRBuilder.h"
#include "OvASR/SherpaOnnxASR.h"
#include "OvASR/SherpaOnnxASRIsolateWorker.h"
#include "OvASR/SherpaOnnxVad.h"

#include "OvASR/EspeakSynthesizer.h"

#include "OvASR/ModelFixture.h"
#include "OvASR/TestAudio.h"
#include "support/RunTask.h"

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace orvalo;
using orvalo::test::runTask;

namespace {

constexpr double kWindowSeconds = 6.0;

QString modelDir() {
    const QString configured = qEnvironmentVariable("ORVALO_BENCH_MODEL_DIR");
    return configured.isEmpty() ? test::tinyModelDir() : configured;
}

OvRecognizeInput window() { return {test::vowelA(kWindowSeconds), 16000}; }

// Both measure recognitions after the first, as the app's listening makes
// them: one recogniser for the whole conversation. The first recognition in a
// fresh process has its own benchmark below.
template <typename Recognizer>
void timeWarmRecognitions(benchmark::State& state, Recognizer& recognizer) {
    const OvRecognizeInput input = window();
    runTask(recognizer.recognize(input));
    for (auto _ : state)
        benchmark::DoNotOptimize(runTask(recognizer.recognize(input)));
}

void BM_EngineRecognize(benchmark::State& state) {
    SherpaOnnxASR engine;
    runTask(engine.initialize(test::modelConfig("en", modelDir())));
    timeWarmRecognitions(state, engine);
}

void BM_WorkerRecognize(benchmark::State& state) {
    auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
    runTask(worker->initialize(test::modelConfig("en", modelDir())));
    timeWarmRecognitions(state, *worker);
}

// The learner's first answer: the first recognition of a worker loaded while
// the first question (about 3 s) was said.
void BM_WorkerFirstRecognize(benchmark::State& state) {
    const OvRecognizeInput input = window();
    for (auto _ : state) {
        state.PauseTiming();
        auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
        runTask(worker->initialize(test::modelConfig("en", modelDir())));
        std::this_thread::sleep_for(std::chrono::seconds(3));
        state.ResumeTiming();
        benchmark::DoNotOptimize(runTask(worker->recognize(input)));
        state.PauseTiming();
        runTask(worker->dispose());
        state.ResumeTiming();
    }
}

// Compare these two by their first iteration in a fresh process (run.sh does):
// later loads in one process reuse ONNX Runtime's process-wide set-up.
void BM_EngineLoad(benchmark::State& state) {
    for (auto _ : state) {
        SherpaOnnxASR engine;
        runTask(engine.initialize(test::modelConfig("en", modelDir())));
    }
}

void BM_CreateAsr(benchmark::State& state) {
    qputenv("ORVALO_MODEL_DIR", modelDir().toUtf8());
    for (auto _ : state) {
        auto asr = runTask(OvASRBuilder::createAsr("en"));
        state.PauseTiming();
        asr.reset();
        state.ResumeTiming();
    }
}

// Ticks every millisecond while a recognition runs in the worker; the counter
// is the longest gap between ticks beyond the timer's own period.
void BM_EventLoopStall(benchmark::State& state) {
    auto worker = runTask(SherpaOnnxASRIsolateWorker::spawn());
    runTask(worker->initialize(test::modelConfig("en", modelDir())));
    double longestStallMs = 0.0;
    // Made before the clock starts: making it is the benchmark's work, not the app's.
    const OvRecognizeInput input = window();
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 lastTickNs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestStallMs = std::max(longestStallMs, (now - lastTickNs) / 1.0e6 - 1.0);
            lastTickNs = now;
        });
        clock.start();
        ticker.start(1);
        benchmark::DoNotOptimize(runTask(worker->recognize(input)));
        ticker.stop();
    }
    state.counters["longest_stall_ms"] = longestStallMs;
}

// One 100 ms chunk of speech (or silence) through the detector, in process.
void BM_VadChunk(benchmark::State& state) {
    std::vector<float> sound;
    if (state.range(0)) {
        EspeakSynthesizer espeak("en");
        sound = espeak.synthesize("Thank you, I'm good. I would like a cup of tea, please.").samples;
    } else {
        sound.assign(16000 * 3, 0.0f);
    }
    constexpr std::size_t kChunk = 1600;
    SherpaOnnxVad vad(ORVALO_SOURCE_DIR "/assets/silero-vad/silero_vad.onnx");
    std::size_t start = 0;
    for (auto _ : state) {
        if (start + kChunk > sound.size())
            start = 0;
        benchmark::DoNotOptimize(vad.acceptWaveform({sound.begin() + std::ptrdiff_t(start),
                                                     sound.begin() + std::ptrdiff_t(start + kChunk)}));
        start += kChunk;
    }
}

BENCHMARK(BM_VadChunk)->ArgName("speech")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRecognize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerRecognize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorkerFirstRecognize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EngineLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateAsr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventLoopStall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
