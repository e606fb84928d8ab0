// Student mode on the real audio road, timed: the real screen (view and
// controller) greets and asks through speech-dispatcher, listens on the virtual
// microphone, and the real worker recognises with the model in
// ORVALO_MODEL_DIR (a base-sized scripted model that writes ORVALO_BENCH_SENTENCE
// for a finished utterance). The opening steps are answered by hand; each
// question of a lesson is then answered by the sentence, spoken once by
// espeak-ng before the clock starts and played into the virtual microphone, so
// that the learner's voice costs no synthesis on the machine being measured.
//
// Prints, for every spoken answer: end of speech (the last loud chunk the app
// received) to accepted (the balloon starts), split into waiting for the
// recognition that accepted it, that recognition itself and the screen's own
// handling; the UI thread's stalls over the whole lesson (1 ms timer ticks)
// beside those of the idle event loop; and the resident memory of the app and
// of its worker processes against the model files' size.
//
//   student_road_bench [ANSWERS] [--without-view]   (bench/student/run.sh sets everything up)
//
// --without-view runs the controller alone, so that the UI thread's own work
// can be told apart from waiting for the scene graph to render a frame.

#include "StallMeter.h"

#include "Interactive/InteractiveTalkWidgetController.h"
#include "OvASR/EspeakSynthesizer.h"
#include "Interactive/StudentScreenFakes.h"
#include "OvASR/OvASRBuilder.h"
#include "TalkStateMachine/TalkFakes.h"
#include "platform/DirectoryAssetBundle.h"
#include "platform/QtAudioRecorder.h"
#include "support/DesktopSpeech.h"
#include "support/MorningClock.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryFile>
#include <QEventLoop>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <optional>

using namespace orvalo;
using namespace orvalo::test;
using orvalo::bench::StallMeter;

namespace {

constexpr double kLoudChunkDbfs = -45.0;

/// Milliseconds on one monotonic clock for everything the bench timestamps.
class Stopwatch {
public:
    Stopwatch() { _timer.start(); }
    double nowMs() const { return _timer.nsecsElapsed() / 1.0e6; }

private:
    QElapsedTimer _timer;
};

/// The real recorder, noting when the app last received a loud chunk: the end
/// of speech as the app hears it.
class EarRecorder : public AudioRecorder {
public:
    explicit EarRecorder(const Stopwatch& stopwatch) : _stopwatch(stopwatch) {}

    QCoro::Task<bool> hasInputDevice() override { return _recorder.hasInputDevice(); }
    QCoro::Task<bool> hasPermission() override { return _recorder.hasPermission(); }
    QCoro::Task<bool> isEncoderSupported(AudioEncoder encoder) override { return _recorder.isEncoderSupported(encoder); }
    QCoro::Task<> startStream(RecordConfig config, RecorderListener listener) override {
        auto onChunk = std::move(listener.onChunk);
        listener.onChunk = [this, onChunk = std::move(onChunk)](const QByteArray& chunk) {
            if (levelDbfs(chunk) > kLoudChunkDbfs)
                lastLoudChunkMs = _stopwatch.nowMs();
            onChunk(chunk);
        };
        return _recorder.startStream(config, std::move(listener));
    }
    QCoro::Task<> stop() override { return _recorder.stop(); }
    void onStateChanged(std::function<void(const std::string&)> handler) override {
        _recorder.onStateChanged(std::move(handler));
    }
    void onAmplitude(std::chrono::milliseconds interval, std::function<void(double)> handler) override {
        _recorder.onAmplitude(interval, std::move(handler));
    }

    double lastLoudChunkMs = 0.0;

private:
    static double levelDbfs(const QByteArray& chunk) {
        const qsizetype count = chunk.size() / 2;
        double sum = 0.0;
        for (qsizetype i = 0; i < count; ++i) {
            std::int16_t sample = 0;
            std::memcpy(&sample, chunk.constData() + 2 * i, sizeof sample);
            sum += double(sample) * sample;
        }
        return count == 0 ? -200.0 : 10.0 * std::log10(std::max(sum / count, 1e-3) / (32768.0 * 32768.0));
    }

    const Stopwatch& _stopwatch;
    QtAudioRecorder _recorder;
};

struct Recognition {
    double startMs;
    double endMs;
    std::string text;
};

/// The real recogniser, noting when each recognition starts and ends.
class TimedAsr : public OvASRInterface {
public:
    TimedAsr(std::shared_ptr<OvASRInterface> asr, const Stopwatch& stopwatch, std::vector<Recognition>& log)
        : _asr(std::move(asr)), _stopwatch(stopwatch), _log(log) {}

    QCoro::Task<std::string> recognize(OvRecognizeInput input) override {
        const double startMs = _stopwatch.nowMs();
        auto recognizing = _asr->recognize(std::move(input));
        std::string text = co_await recognizing;
        _log.push_back({startMs, _stopwatch.nowMs(), text});
        co_return text;
    }
    QCoro::Task<OvRecognizeInput> tts(std::string text) override { return _asr->tts(std::move(text)); }
    QCoro::Task<> dispose() override { return _asr->dispose(); }
    bool usable() const override { return _asr->usable(); }

private:
    std::shared_ptr<OvASRInterface> _asr;
    const Stopwatch& _stopwatch;
    std::vector<Recognition>& _log;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "student_road_bench: %s\n", why.c_str());
    std::exit(1);
}

/// Runs the event loop until `condition` holds. Not QTest::qWaitFor: it sleeps
/// 10 ms between rounds of events, which the stall meter would count.
bool runUntil(const std::function<bool()>& condition, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(2);
    if (!condition())
        loop.exec();
    return condition();
}

void await(const std::function<bool()>& condition, int timeoutMs, const std::string& what) {
    if (!runUntil(condition, timeoutMs))
        fail("never happened: " + what);
}

void pause(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    runUntil([&] { return elapsed.elapsed() >= ms; }, ms + 1000);
}

LessonPtr benchLesson(const std::string& sentence, int questions) {
    Json lesson{{"title", "Road bench"}, {"description", "Timed answers"}, {"learningLang", "en"},
                {"knownLang", "pl"}, {"questions", Json::array()}};
    for (int i = 1; i <= questions; ++i)
        lesson["questions"].push_back(
            {{"ask", {{"learningLang", "Question number " + std::to_string(i) + "?"}, {"knownLang", "Pytanie"}}},
             {"answers", Json::array({{{"learningLang", Json::array({sentence})}, {"knownLang", "odpowiedź"}}})}});
    return Lesson::fromJson(lesson);
}

double percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    const auto index = std::size_t(std::ceil(fraction * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

/// "VmRSS" or "VmHWM" of /proc/PID/status in MiB.
double statusMiB(pid_t pid, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0.0;
}

/// The fields of /proc/PID/stat after the command's name (the state first).
QList<QByteArray> statFields(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

std::vector<pid_t> childProcesses() {
    std::vector<pid_t> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields[1].toInt() == getpid())
            children.push_back(pid);
    }
    return children;
}

/// User and system time of this process and its running children (the workers), in seconds.
double cpuSeconds() {
    double ticks = 0;
    std::vector<pid_t> processes = childProcesses();
    processes.push_back(getpid());
    for (const pid_t pid : processes) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 12)
            ticks += fields[11].toDouble() + fields[12].toDouble(); // utime, stime
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double folderMiB(const QString& path) {
    double bytes = 0;
    for (const QFileInfo& file : QDir(path).entryInfoList(QDir::Files))
        bytes += double(file.size());
    return bytes / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const int answers = argc > 1 ? std::atoi(argv[1]) : 24;
    bool withView = true;
    bool pauseOnly = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--without-view") == 0)
            withView = false;
        else if (std::strcmp(argv[i], "--pause-only") == 0)
            pauseOnly = true;
        else
            fail(std::string("unknown option ") + argv[i]);
    }
    const QString modelDir = qEnvironmentVariable("ORVALO_MODEL_DIR");
    const QString sentence = qEnvironmentVariable("ORVALO_BENCH_SENTENCE");
    if (answers < 1 || modelDir.isEmpty() || sentence.isEmpty())
        fail("usage: ORVALO_MODEL_DIR=DIR ORVALO_BENCH_SENTENCE=TEXT student_road_bench [ANSWERS] [--without-view] "
             "[--pause-only]");

    Stopwatch stopwatch;
    StallMeter idle;
    idle.start();
    pause(5000);
    idle.stop();

    std::vector<Recognition> recognitions;
    auto recorder = std::make_shared<EarRecorder>(stopwatch);
    auto clock = std::make_shared<MorningClock>();
    auto lessons = std::make_shared<FakeLessonRepository>();
    lessons->lessons.push_back(benchLesson(sentence.toStdString(), answers));
    InteractiveTalkServices services{
        desktopSpeech(recorder, clock,
                      [&](std::string language) -> QCoro::Task<std::shared_ptr<OvASRInterface>> {
                          auto creating = OvASRBuilder::createAsr(std::move(language));
                          auto asr = co_await creating;
                          co_return std::make_shared<TimedAsr>(std::move(asr), stopwatch, recognitions);
                      }),
        lessons,
        std::make_shared<FakeProgressRepo>(),
        temporaryOutbox(),
        clock,
        std::make_shared<FakeScreenDialogs>(),
        // The balloon's pictures, which the build copies beside the programs.
        std::make_shared<DirectoryAssetBundle>(QCoreApplication::applicationDirPath()),
        QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + "/"),
        std::make_shared<CountingKeepAwake>(),
        InteractiveTalkTimings{},
        {},
        std::make_shared<RecordedPractice>()};
    // The schedule before utterance ends started recognitions, for comparison.
    services.speech.recognizeAtUtteranceEnd = !pauseOnly;
    InteractiveTalkWidgetController screen("en", "pl", services);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setInitialProperties({{"controller", QVariant::fromValue(&screen)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/InteractiveTalkWidget.qml")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    if (withView)
        view.show();
    screen.show(view.rootObject());

    std::optional<double> acceptedMs;
    QObject::connect(screen.balloon(), &PointsBalloonWidgetController::shownChanged, [&] {
        if (screen.balloon()->shown())
            acceptedMs = stopwatch.nowMs();
    });
    const auto listeningTo = [&](const QString& sentenceShown) {
        await([&] { return screen.sentenceLearning() == sentenceShown &&
                           screen.mouthAndEars()->state == MouthAndEarsState::Listening; },
              60000, "listening after \"" + sentenceShown.toStdString() + "\"");
    };
    const auto selectByHand = [&](const QString& learning) {
        const QVariantList cards = screen.answers();
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i].toMap()["learning"].toString() == learning)
                return screen.selectAnswer(i);
        fail("no card \"" + learning.toStdString() + "\"");
    };

    listeningTo("Good morning.");
    // The model is loaded and nothing has been recognised yet (nothing was said).
    std::map<pid_t, double> residentWhenLoaded;
    for (const pid_t child : childProcesses())
        residentWhenLoaded[child] = statusMiB(child, "VmRSS:");
    selectByHand(screen.answers().first().toMap()["learning"].toString());
    listeningTo("How are you?");
    selectByHand(screen.answers().first().toMap()["learning"].toString());
    listeningTo("Great! What do you want to talk about?");
    selectByHand("Road bench");

    // The learner's voice: the sentence recorded once, played by one shell for
    // every answer, so that no process is started (forked from this one) while
    // the stalls are measured.
    EspeakSynthesizer voice("en");
    const std::vector<std::int16_t> spoken = voice.synthesizeNative(sentence.toStdString());
    QTemporaryFile recording;
    if (!recording.open() ||
        recording.write(reinterpret_cast<const char*>(spoken.data()), qint64(spoken.size() * sizeof(std::int16_t))) !=
            qint64(spoken.size() * sizeof(std::int16_t)) ||
        !recording.flush())
        fail("cannot write the learner's recording");
    QProcess learner;
    learner.start("sh", {"-c", QStringLiteral("while IFS= read -r line; do pacat --raw --format=s16le --channels=1 "
                                              "--rate=%1 \"$line\"; echo said; done")
                                   .arg(voice.nativeSampleRateHz())});
    if (!learner.waitForStarted())
        fail("cannot start the learner's shell: " + learner.errorString().toStdString());

    // From the first question on: saying, listening, recognising, the balloon;
    // and the phases the learner answers in, from listening to the balloon's end.
    StallMeter lesson;
    lesson.start();
    const double lessonStartMs = stopwatch.nowMs();
    const double cpuAtStartSeconds = cpuSeconds();
    StallMeter answering;
    QObject::connect(screen.balloon(), &PointsBalloonWidgetController::shownChanged, [&] {
        if (!screen.balloon()->shown())
            answering.stop();
    });

    std::mt19937 random(20261217);
    std::vector<double> latencies, waits, decodes, handlings, afterSpeaker;
    for (int i = 1; i <= answers; ++i) {
        listeningTo(QStringLiteral("Question number %1?").arg(i));
        answering.resume();
        // Answers start at random moments, as a learner's do, so that the end of
        // speech falls anywhere in the recogniser's cycle.
        pause(std::uniform_int_distribution(800, 1800)(random));
        acceptedMs.reset();
        learner.write((recording.fileName() + "\n").toUtf8());
        QByteArray said;
        await([&] { return said.append(learner.readAllStandardOutput()).contains("said"); }, 20000,
              "the recording played out");
        const double speakerEndMs = stopwatch.nowMs();
        await([&] { return acceptedMs.has_value(); }, 20000, "answer " + std::to_string(i) + " accepted");
        const auto accepting = std::find_if(recognitions.rbegin(), recognitions.rend(), [&](const Recognition& r) {
            return r.endMs <= *acceptedMs && !r.text.empty();
        });
        if (accepting == recognitions.rend())
            fail("no recognition gave the answer");
        const double endOfSpeechMs = recorder->lastLoudChunkMs;
        latencies.push_back(*acceptedMs - endOfSpeechMs);
        waits.push_back(accepting->startMs - endOfSpeechMs);
        decodes.push_back(accepting->endMs - accepting->startMs);
        handlings.push_back(*acceptedMs - accepting->endMs);
        afterSpeaker.push_back(*acceptedMs - speakerEndMs);
        std::fprintf(stderr, "answer %d: %.0f ms after the end of speech (recognition %.0f ms)\n", i,
                     latencies.back(), decodes.back());
    }
    lesson.stop();
    const double lessonMinutes = (stopwatch.nowMs() - lessonStartMs) / 60000.0;
    const double cpuPerMinute = (cpuSeconds() - cpuAtStartSeconds) / lessonMinutes;
    learner.closeWriteChannel();
    learner.waitForFinished();

    std::vector<double> allRecognitions;
    for (const Recognition& recognition : recognitions)
        allRecognitions.push_back(recognition.endMs - recognition.startMs);
    const auto line = [](const char* name, const std::vector<double>& values) {
        std::printf("%-58s median %6.0f ms  p90 %6.0f ms  min %6.0f  max %6.0f\n", name, percentile(values, 0.5),
                    percentile(values, 0.9), *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    };
    std::printf("%d spoken answers of \"%s\", recognised %s\n", answers, qPrintable(sentence),
                pauseOnly ? "after the pause between recognitions only" : "also at once when an utterance ends");
    line("end of speech -> accepted (target: median <= 450, p90 <= 700, max <= 1000)", latencies);
    line("  end of speech -> the accepting recognition starts", waits);
    line("  the accepting recognition (decoding in the worker)", decodes);
    line("  recognised -> accepted (the screen)", handlings);
    line("every recognition during the lesson", allRecognitions);
    line("the recording played out (pacat drained) -> accepted", afterSpeaker);
    std::printf("recognitions per answer: %.1f\n", double(recognitions.size()) / answers);
    std::printf("CPU of the app and its workers per minute of the lesson: %.1f s\n", cpuPerMinute);
    std::printf("UI-thread stalls listening, recognising, balloon (%zu ticks): p99 %.2f ms, max %.2f ms "
                "(target p99 <= 2, max <= 16)\n",
                answering.ticks(), answering.percentileMs(0.99), answering.maxMs());
    std::printf("UI-thread stalls over the whole lesson, saying the questions too (%zu ticks): p99 %.2f ms, "
                "max %.2f ms\n",
                lesson.ticks(), lesson.percentileMs(0.99), lesson.maxMs());
    std::printf("idle event loop before it (%zu ticks): p99 %.2f ms, max %.2f ms\n", idle.ticks(),
                idle.percentileMs(0.99), idle.maxMs());
    const double modelMiB = folderMiB(modelDir);
    std::printf("model files: %.0f MiB\n", modelMiB);
    std::printf("app: resident %.0f MiB (peak %.0f MiB)\n", statusMiB(getpid(), "VmRSS:"),
                statusMiB(getpid(), "VmHWM:"));
    for (const pid_t child : childProcesses()) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(child));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString(comm.readAll()).trimmed() : QString();
        const double rss = statusMiB(child, "VmRSS:");
        std::printf("%s (pid %d): resident %.0f MiB (%.2f x the model files) once loaded, %.0f MiB (%.2f x) after "
                    "the lesson, peak %.0f MiB (target <= 1.3 x)\n",
                    qPrintable(name), int(child), residentWhenLoaded[child], residentWhenLoaded[child] / modelMiB,
                    rss, rss / modelMiB, statusMiB(child, "VmHWM:"));
    }
    return 0;
}
