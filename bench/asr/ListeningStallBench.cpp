// The longest UI-thread stalls while the speech controller listens: a recorder
// delivers 100 ms PCM chunks on the UI thread, the controller recognises its
// window in the real orvalo-asr-worker with the model in ORVALO_BENCH_MODEL_DIR
// (default: the tiny test model), and a 1 ms timer measures how late the event
// loop runs it. Counters: max and p99 stall in ms (lateness beyond the period),
// and the longest time the controller took over one chunk. BM_IdleStall is the
// same measurement with nothing to do: what the machine itself adds.

#include "MouthAndEars/MouthAndEars.h"
#include "OvASR/OvASRBuilder.h"

#include "OvASR/ModelFixture.h"
#include "OvASR/TestAudio.h"
#include "support/RunTask.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

using namespace orvalo;
using namespace std::chrono_literals;
using orvalo::test::runTask;

namespace {

constexpr int kChunkSamples = 1600; // 100 ms at 16 kHz
constexpr auto kChunkInterval = 100ms;
constexpr auto kListening = 8s;

class SilentSynthesizer : public SpeechSynthesizer {
public:
    QCoro::Task<std::vector<std::string>> languages() override { co_return std::vector<std::string>{"en-US"}; }
    QCoro::Task<> setLanguage(std::string) override { co_return; }
    QCoro::Task<std::vector<VoiceAttributes>> voices() override { co_return std::vector<VoiceAttributes>{}; }
    QCoro::Task<> setRate(double) override { co_return; }
    QCoro::Task<> setVoice(VoiceAttributes) override { co_return; }
    QCoro::Task<> speak(std::string) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
    void setCompletionHandler(std::function<void()>) override {}
};

class MemoryPreferences : public Preferences {
public:
    std::optional<std::string> getString(const std::string&) const override { return std::nullopt; }
    std::optional<double> getDouble(const std::string&) const override { return std::nullopt; }
    void setString(const std::string&, const std::string&) override {}
    void setDouble(const std::string&, double) override {}
    void remove(const std::string&) override {}
};

class TemporaryFolders : public AppFolders {
public:
    QString cachePath() const override { return _dir.path(); }
    QString temporaryPath() const override { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

/// A microphone that hears a sung vowel, delivered as the real recorder does:
/// one 100 ms chunk of host-order PCM at a time, on the UI thread.
class VowelRecorder : public AudioRecorder {
public:
    VowelRecorder() {
        const std::vector<float> vowel = test::vowelA(2.0);
        _pcm.resize(qsizetype(vowel.size() * 2));
        for (std::size_t i = 0; i < vowel.size(); ++i) {
            const auto sample = static_cast<std::int16_t>(std::clamp(vowel[i], -1.0f, 1.0f) * 32767);
            std::memcpy(_pcm.data() + 2 * i, &sample, 2);
        }
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _deliverChunk(); });
    }

    QCoro::Task<bool> hasPermission() override { co_return true; }
    QCoro::Task<bool> isEncoderSupported(AudioEncoder encoder) override { co_return encoder == AudioEncoder::Pcm16bits; }
    QCoro::Task<> startStream(RecordConfig, RecorderListener listener) override {
        _listener = std::move(listener);
        _timer.start(kChunkInterval);
        co_return;
    }
    QCoro::Task<> stop() override {
        if (_timer.isActive()) {
            _timer.stop();
            _listener.onDone();
        }
        co_return;
    }
    void onStateChanged(std::function<void(const std::string&)>) override {}
    void onAmplitude(std::chrono::milliseconds, std::function<void(double)>) override {}

    /// The longest time the listener took over one chunk.
    double longestChunkMs() const { return _longestChunkMs; }

private:
    void _deliverChunk() {
        const qsizetype chunkBytes = kChunkSamples * 2;
        const QByteArray chunk = _pcm.mid(_offsetBytes, chunkBytes);
        _offsetBytes = (_offsetBytes + chunkBytes) % _pcm.size();
        QElapsedTimer handling;
        handling.start();
        _listener.onChunk(chunk);
        _longestChunkMs = std::max(_longestChunkMs, handling.nsecsElapsed() / 1.0e6);
    }

    double _longestChunkMs = 0.0;
    QByteArray _pcm;
    qsizetype _offsetBytes = 0;
    QTimer _timer;
    RecorderListener _listener;
};

/// Lateness of a 1 ms timer's ticks, in ms beyond its period.
class StallMeter {
public:
    StallMeter() {
        _ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_ticker, &QTimer::timeout, [this] {
            const qint64 nowNs = _clock.nsecsElapsed();
            _stallsMs.push_back(std::max(0.0, (nowNs - _lastTickNs) / 1.0e6 - 1.0));
            _lastTickNs = nowNs;
        });
    }
    void start() {
        _clock.start();
        _lastTickNs = 0;
        _ticker.start(1);
    }
    void stop() { _ticker.stop(); }
    double maxMs() const { return _stallsMs.empty() ? 0.0 : *std::max_element(_stallsMs.begin(), _stallsMs.end()); }
    double percentileMs(double fraction) const {
        if (_stallsMs.empty())
            return 0.0;
        std::vector<double> sorted = _stallsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
    }
    std::size_t ticks() const { return _stallsMs.size(); }

private:
    QTimer _ticker;
    QElapsedTimer _clock;
    qint64 _lastTickNs = 0;
    std::vector<double> _stallsMs;
};

QString modelDir() {
    const QString configured = qEnvironmentVariable("ORVALO_BENCH_MODEL_DIR");
    return configured.isEmpty() ? test::tinyModelDir() : configured;
}

void reportStalls(benchmark::State& state, const StallMeter& meter) {
    state.counters["max_stall_ms"] = meter.maxMs();
    state.counters["p99_stall_ms"] = meter.percentileMs(0.99);
    state.counters["ticks"] = double(meter.ticks());
}

void BM_IdleStall(benchmark::State& state) {
    StallMeter meter;
    for (auto _ : state) {
        meter.start();
        runTask(QCoro::sleepFor(kListening));
        meter.stop();
    }
    reportStalls(state, meter);
}

void BM_ListeningStall(benchmark::State& state) {
    qputenv("ORVALO_MODEL_DIR", modelDir().toUtf8());
    int recognitions = 0;
    const auto recorder = std::make_shared<VowelRecorder>();
    MouthAndEarsServices services{std::make_shared<SilentSynthesizer>(),
                                  recorder,
                                  [] { return std::make_shared<MemoryPreferences>(); },
                                  std::make_shared<TemporaryFolders>(),
                                  &OvASRBuilder::createAsr,
                                  std::make_shared<SystemClock>()};
    auto mouth = std::make_shared<MouthAndEars>([&recognitions](bool inProgress) { recognitions += inProgress; },
                                                "en", [](double) {}, nullptr, services);
    runTask(mouth->initialize());
    StallMeter meter;
    for (auto _ : state) {
        runTask(mouth->startListening([](const std::string&) {}));
        meter.start();
        runTask(QCoro::sleepFor(kListening));
        meter.stop();
        runTask(mouth->stopListening());
    }
    mouth->dispose();
    reportStalls(state, meter);
    state.counters["recognitions"] = recognitions;
    state.counters["max_chunk_ms"] = recorder->longestChunkMs();
}

BENCHMARK(BM_IdleStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListeningStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
