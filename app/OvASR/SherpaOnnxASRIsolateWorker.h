#pragma once

#include "FrameBuffer.h"
#include "OvASRInterface.h"
#include "OvSherpaOnnxASRConfig.h"
#include "OvVoiceActivityInterface.h"
#include "WorkerProtocol.h"

#include <QProcess>
#include <QPromise>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace orvalo {

/// The client of one recogniser worker process (orvalo-asr-worker), which
/// serves a recogniser, a voice-activity detector or both. Every operation is
/// one request, matched to its response by an integer id, so several may be
/// outstanding. A worker that dies fails every pending and later
/// request with a WorkerError naming the cause; the caller's process stays up.
/// Lives on the thread that spawned it.
class SherpaOnnxASRIsolateWorker : public OvASRInterface, public OvVoiceActivityInterface {
public:
    /// Starts the worker and waits for its handshake. Throws WorkerError when it
    /// cannot be started or refuses to serve (e.g. a library version mismatch).
    static QCoro::Task<std::shared_ptr<SherpaOnnxASRIsolateWorker>> spawn(
        QString workerPath = defaultWorkerPath());
    /// orvalo-asr-worker beside the running program.
    static QString defaultWorkerPath();

    ~SherpaOnnxASRIsolateWorker() override;

    /// Loads the model in the worker; completes once it is loaded.
    QCoro::Task<> initialize(OvSherpaOnnxASRConfig config);
    QCoro::Task<std::string> recognize(OvRecognizeInput input) override;
    QCoro::Task<OvRecognizeInput> tts(std::string text) override;
    /// Loads the Silero voice-activity model at `modelPath` in the worker,
    /// after checking its hash here (a damaged model would abort the worker);
    /// completes once it is loaded.
    QCoro::Task<> initializeVoiceActivity(std::string modelPath);
    /// Throws orvalo::Exception unless the file at `path` is the shipped Silero model.
    static void requireShippedVoiceActivityModel(const std::string& path);
    QCoro::Task<bool> detectSpeech(OvRecognizeInput input) override;
    QCoro::Task<> resetVoiceActivity() override;
    /// Releases the models; the worker then ends once no request is pending.
    QCoro::Task<> dispose() override;
    bool usable() const override { return !_failure; }
    /// Ends the worker now; pending requests fail with a WorkerError.
    void close();

    /// Whether the worker process is still running, and its process id.
    bool isRunning() const;
    qint64 processId() const;

private:
    using PendingResult = std::shared_ptr<QPromise<WorkerResult>>;

    SherpaOnnxASRIsolateWorker();

    QCoro::Task<WorkerResult> _sendCommandToIsolate(CommandMessage message);
    void _handleResponsesFromIsolate(WorkerResponse response);
    void _writeFrame(const std::string& payload);
    void _readMessages();
    void _readDiagnostics();
    void _workerEnded(int exitCode, QProcess::ExitStatus status);
    void _failEverything(const WorkerError& failure);
    void _endIfIdleAfterDispose();

    std::unique_ptr<QProcess> _process;
    FrameBuffer _frames;
    std::shared_ptr<QPromise<WorkerHandshake>> _handshake;
    std::map<std::int64_t, PendingResult> _pendingRequests;
    std::int64_t _nextRequestId = 0;
    std::optional<WorkerError> _failure;
    bool _disposed = false;
    QByteArray _diagnostics;
    std::string _lastDiagnosticLine;
};

} // namespace orvalo
