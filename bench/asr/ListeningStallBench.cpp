// The longest UI-thread stalls while the speech controller listens: a recorder
// delivers 100 ms PCM chunks of espeak-ng speech on the UI thread, the
// controller (speech gate on) recognises its window in the real
// orvalo-asr-worker with the model in ORVALO_BENCH_MODEL_DIR (default: the tiny
// test model), and a 1 ms timer measures how late the event loop runs it.
// Counters: max and p99 stall in ms (lateness beyond the period), and the
// longest time the controller took over one chunk. BM_IdleStall is the same
// measurement with nothing to do: what the machine itself adds.
// BM_SilentListeningCpu/gate: the CPU time of the app and its worker processes
// over a minute of listening to a quiet room (-60 dBFS noise), with the speech
// gate on (1) or off (0).

#include "StallMeter.h"

#include "OvASR/EspeakSynthesizer.h"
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

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

using namespace orvalo;
using namespace std::chrono_literals;
using orvalo::test::runTask;
using orvalo::bench::StallMeter;

namespace {

constexpr int kChunkSamples = 1600; // 100 ms at 16 kHz
constexpr auto kChunkInterval = 100ms;
constexpr auto kListening = 8s;
constexpr auto kSilentListening = 60s;

class SilentSynthesizer : public SpeechSynthesizer {
public:
    QCoro::Task<std::vector<std::string>> languages() override { co_return std::vector<std::string>{"en-US"}; }
    QCoro::Task<> setLanguage(std::string) override { co_return; }
    QCoro::Task<std::vector<VoiceAttributes>> voices() override { co_return std::vector<VoiceAttributes>{}; }
    QCoro::Task<> setRate(double) override { co_return; }
    QCoro::Task<> setVoice(VoiceAttributes) override { co_return; }
    QCoro::Task<VoiceAttributes> currentVoice() override { co_return VoiceAttributes{}; }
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
    QString dataPath() const override { return _dir.path(); }

private:
    QTemporaryDir _dir;
};

/// A microphone that hears `sound` over and over, delivered as the real
/// recorder does: one 100 ms chunk of host-order PCM at a time, on the UI thread.
class LoopingRecorder : public AudioRecorder {
public:
    explicit LoopingRecorder(const std::vector<float>& sound) {
        _pcm.resize(qsizetype(sound.size() * 2));
        for (std::size_t i = 0; i < sound.size(); ++i) {
            const auto sample = static_cast<std::int16_t>(std::clamp(sound[i], -1.0f, 1.0f) * 32767);
            std::memcpy(_pcm.data() + 2 * i, &sample, 2);
        }
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _deliverChunk(); });
    }

    QCoro::Task<bool> hasInputDevice() override { co_return true; }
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

/// A speech controller over real recognition and voice activity, hearing `recorder`.
std::shared_ptr<MouthAndEars> listeningController(std::shared_ptr<LoopingRecorder> recorder, int& recognitions) {
    qputenv("ORVALO_MODEL_DIR", modelDir().toUtf8());
    MouthAndEarsServices services{std::make_shared<SilentSynthesizer>(),
                                  std::move(recorder),
                                  [] { return std::make_shared<MemoryPreferences>(); },
                                  std::make_shared<TemporaryFolders>(),
                                  &OvASRBuilder::createAsr,
                                  std::make_shared<SystemClock>(),
                                  &OvASRBuilder::createVoiceActivity};
    auto mouth = std::make_shared<MouthAndEars>([&recognitions](bool inProgress) { recognitions += inProgress; },
                                                "en", [](double) {}, nullptr, services);
    runTask(mouth->initialize());
    return mouth;
}

std::vector<float> spokenSentence() {
    EspeakSynthesizer espeak("en");
    std::vector<float> sound = espeak.synthesize("Thank you, I'm good. I would like a cup of tea, please.").samples;
    sound.resize(sound.size() + 16000, 0.0f); // a second to think
    return sound;
}

/// User and system CPU seconds of this process, and of its child processes.
struct CpuSeconds {
    double app = 0.0;
    double workers = 0.0;

    static CpuSeconds now() {
        CpuSeconds used;
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        used.app = double(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                   double(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
        const double ticksPerSecond = double(sysconf(_SC_CLK_TCK));
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile stat("/proc/" + pid + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // Fields after the command name: state, ppid, ... utime (14th field), stime (15th).
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12 && fields[1].toLongLong() == getpid())
                used.workers += double(fields[11].toLongLong() + fields[12].toLongLong()) / ticksPerSecond;
        }
        return used;
    }
};

void BM_ListeningStall(benchmark::State& state) {
    int recognitions = 0;
    const auto recorder = std::make_shared<LoopingRecorder>(spokenSentence());
    const auto mouth = listeningController(recorder, recognitions);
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

void BM_SilentListeningCpu(benchmark::State& state) {
    int recognitions = 0;
    const auto mouth = listeningController(std::make_shared<LoopingRecorder>(test::whiteNoise(-60.0, 3.0)), recognitions);
    runTask(mouth->setListenOnlyWhileISpeak(state.range(0) != 0));
    CpuSeconds used;
    for (auto _ : state) {
        runTask(mouth->startListening([](const std::string&) {}));
        const CpuSeconds before = CpuSeconds::now();
        runTask(QCoro::sleepFor(kSilentListening));
        const CpuSeconds after = CpuSeconds::now();
        runTask(mouth->stopListening());
        used.app += after.app - before.app;
        used.workers += after.workers - before.workers;
    }
    mouth->dispose();
    state.counters["cpu_app_s"] = used.app;
    state.counters["cpu_workers_s"] = used.workers;
    state.counters["recognitions"] = recognitions;
}

BENCHMARK(BM_IdleStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListeningStall)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SilentListeningCpu)->ArgName("gate")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
