#include "MouthAndEars/AudioWindow.h"
#include "MouthAndEars/MouthAndEars.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

using namespace orvalo;

namespace {

// Six seconds of a quiet 440 Hz tone, the window a recognition sees.
QByteArray fullWindow() {
    QByteArray bytes(AudioWindow::kCapacityBytes, '\0');
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
        const auto sample = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        std::memcpy(bytes.data() + 2 * i, &sample, 2);
    }
    return bytes;
}

// A 100 ms chunk entering a full window, then the window prepared for recognition.
void windowAndPreprocess(benchmark::State& state) {
    AudioWindow window;
    window.append(fullWindow());
    const QByteArray chunk(3200, '\x10');
    for (auto _ : state) {
        window.append(chunk);
        benchmark::DoNotOptimize(MouthAndEars::_preprocessAudio(window.bytes()).data());
    }
}
BENCHMARK(windowAndPreprocess)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
