/*
 * Client of a worker process reached over its standard streams. Requests are framed and written to
 * its input. Its output is split into frames, each either the handshake or an id-tagged response.
 * Its error stream is echoed, and the last non-empty line is kept for error messages. Each request
 * stores a started QPromise under a fresh id, and the matching response fulfils and removes it.
 * _failEverything keeps the first failure and answers the handshake and every pending request with
 * it; later requests throw it at once. After dispose, once nothing is pending, a shutdown frame is
 * sent and the input is closed.
 */
#include "SherpaOnnxASRIsolateWorker.h"

#include "SherpaOnnxVad.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace orvalo {

namespace {

const char* kWorkerName = "orvalo-asr-worker";

// Started at once, so its future counts as running until a result is added and it is finished.
template <class T> std::shared_ptr<QPromise<T>> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// The result is added before finishing, so an awaiting future sees the value when it completes.
template <class T> void fulfil(QPromise<T>& promise, T value) {
    promise.addResult(std::move(value));
    promise.finish();
}

/// The result of the kind an operation expects; any other kind is a failure.
template <class T> T resultOf(WorkerResult result, const char* expected) {
    // WorkerError results were already thrown by _sendCommandToIsolate, so a mismatch here is
    // another, unexpected kind of answer.
    auto* value = std::get_if<T>(&result);
    if (!value)
        throw WorkerError(std::string("The speech recognition worker gave no ") + expected);
    return std::move(*value);
}

std::string trimmed(const QByteArray& line) { return line.trimmed().toStdString(); }

} // namespace

SherpaOnnxASRIsolateWorker::SherpaOnnxASRIsolateWorker() : _process(std::make_unique<QProcess>()) {}

// Disconnecting first keeps kill and waitForFinished from calling _workerEnded on an object being
// destroyed; waiting is bounded at one second.
SherpaOnnxASRIsolateWorker::~SherpaOnnxASRIsolateWorker() {
    // Waiting callers get an answer; no signal may reach this object any more.
    _process->disconnect();
    _failEverything(WorkerError("The speech recognizer was closed"));
    if (_process->state() != QProcess::NotRunning) {
        _process->kill();
        _process->waitForFinished(1000);
    }
}

QString SherpaOnnxASRIsolateWorker::defaultWorkerPath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(kWorkerName);
}

QCoro::Task<std::shared_ptr<SherpaOnnxASRIsolateWorker>> SherpaOnnxASRIsolateWorker::spawn(QString workerPath) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<SherpaOnnxASRIsolateWorker> worker(new SherpaOnnxASRIsolateWorker());
    // The lambdas capture a raw pointer, so the connections do not keep the worker alive; the
    // destructor disconnects them.
    SherpaOnnxASRIsolateWorker* self = worker.get();
    QProcess& process = *self->_process;
    self->_handshake = startedPromise<WorkerHandshake>();
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [self] { self->_readMessages(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, [self] { self->_readDiagnostics(); });
    QObject::connect(&process, &QProcess::finished,
                     [self](int exitCode, QProcess::ExitStatus status) { self->_workerEnded(exitCode, status); });
    // Only a failure to start is handled here; a process that started and then dies is reported
    // through finished. Failing the handshake makes spawn throw.
    QObject::connect(&process, &QProcess::errorOccurred, [self](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            self->_failEverything(WorkerError("Cannot start the speech recognition worker " +
                                              self->_process->program().toStdString() + ": " +
                                              self->_process->errorString().toStdString()));
        }
    });
    process.setProgram(workerPath);
    // The handshake promise and every connection exist before starting, so an early message or
    // start failure always finds them.
    process.start(QIODevice::ReadWrite);

    QFuture<WorkerHandshake> handshakeDone = self->_handshake->future();
    const WorkerHandshake handshake = co_await handshakeDone;
    if (!handshake.error.empty())
        throw WorkerError(handshake.error);
    co_return worker;
}

QCoro::Task<WorkerResult> SherpaOnnxASRIsolateWorker::_sendCommandToIsolate(CommandMessage message) {
    // Once failed, nothing more is written to the process.
    if (_failure)
        throw WorkerError(*_failure);
    auto pending = startedPromise<WorkerResult>();
    // Ids increase from 0 and are never reused by this client.
    const std::int64_t id = _nextRequestId++;
    // Entered before the frame is written, so both the response and _failEverything find it.
    _pendingRequests.emplace(id, pending);
    _writeFrame(WorkerProtocol::encode(WorkerRequest{id, std::move(message)}));

    // Only locals from here on: the client may be gone when the answer comes.
    QFuture<WorkerResult> answered = pending->future();
    WorkerResult result = co_await answered;
    // A WorkerError result comes from the worker or from _failEverything; either way it becomes an
    // exception for the caller.
    if (auto* failure = std::get_if<WorkerError>(&result))
        throw WorkerError(*failure);
    co_return result;
}

void SherpaOnnxASRIsolateWorker::_handleResponsesFromIsolate(WorkerResponse response) {
    // An id not in the map, such as a second answer to the same request, is logged and dropped.
    const auto found = _pendingRequests.find(response.id);
    if (found == _pendingRequests.end()) {
        log("Speech recognition worker answered unknown request " + std::to_string(response.id) +
            "; answer dropped");
        return;
    }
    // Copied out before erasing, so the promise stays alive while it is fulfilled.
    const PendingResult pending = found->second;
    _pendingRequests.erase(found);
    fulfil(*pending, std::move(response.result));
}

void SherpaOnnxASRIsolateWorker::_writeFrame(const std::string& payload) {
    const std::string framed = FrameBuffer::frame(payload);
    _process->write(framed.data(), static_cast<qint64>(framed.size()));
}

void SherpaOnnxASRIsolateWorker::_readMessages() {
    const QByteArray output = _process->readAllStandardOutput();
    // One read can hold part of a frame or several frames; FrameBuffer keeps the remainder until
    // next can return a whole payload.
    _frames.append(std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
    while (auto payload = _frames.next()) {
        ResponseChannelMessage message;
        try {
            message = WorkerProtocol::decodeResponse(*payload);
        } catch (const std::exception& failure) {
            // A payload that does not decode fails every waiter and kills the process, because the
            // following frames can no longer be read reliably.
            _failEverything(WorkerError(describeFailure(failure)));
            _process->kill();
            return;
        }
        if (auto* handshake = std::get_if<WorkerHandshake>(&message)) {
            // Only the first handshake is delivered; the promise is moved out, so any later one is
            // ignored.
            if (_handshake) {
                auto promise = std::move(_handshake);
                fulfil(*promise, std::move(*handshake));
            }
            continue;
        }
        _handleResponsesFromIsolate(std::get<WorkerResponse>(std::move(message)));
    }
    // Checked after the answers are handled, because the last answer may be the one that leaves a
    // disposed worker idle.
    _endIfIdleAfterDispose();
}

void SherpaOnnxASRIsolateWorker::_readDiagnostics() {
    const QByteArray bytes = _process->readAllStandardError();
    // The worker's log and the library's diagnostics, passed on as they come.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    _diagnostics += bytes;
    // The buffer is split at newlines, and blank lines are skipped: "a\n\nb" keeps "a" and leaves
    // "b" buffered until its newline arrives.
    qsizetype end = -1;
    while ((end = _diagnostics.indexOf('\n')) >= 0) {
        const std::string line = trimmed(_diagnostics.left(end));
        if (!line.empty())
            _lastDiagnosticLine = line;
        _diagnostics.remove(0, end + 1);
    }
}

// Remaining output is read first, so final answers are delivered and the last diagnostic is known
// before the rest fail. Unterminated trailing text counts as the last line.
void SherpaOnnxASRIsolateWorker::_workerEnded(int exitCode, QProcess::ExitStatus status) {
    _readMessages();
    _readDiagnostics();
    if (!trimmed(_diagnostics).empty())
        _lastDiagnosticLine = trimmed(_diagnostics);
    if (_failure)
        return; // closed on purpose, or its failure is already known
    // A clean exit after dispose is not logged as unexpected; requests made later get the disposed
    // message.
    if (_disposed && status == QProcess::NormalExit && exitCode == 0) {
        _failEverything(WorkerError("The speech recognizer has been disposed"));
        return;
    }
    // This yields, for example, "The speech recognition worker stopped unexpectedly (exit code 3):
    // " followed by the last diagnostic line.
    std::string cause = status == QProcess::CrashExit ? "it crashed"
                                                      : "exit code " + std::to_string(exitCode);
    std::string text = "The speech recognition worker stopped unexpectedly (" + cause + ")";
    if (!_lastDiagnosticLine.empty())
        text += ": " + _lastDiagnosticLine;
    log(text);
    _failEverything(WorkerError(text));
}

void SherpaOnnxASRIsolateWorker::_failEverything(const WorkerError& failure) {
    // Only the first failure is kept; later calls answer with that one.
    if (!_failure)
        _failure = failure;
    if (_handshake) {
        auto promise = std::move(_handshake);
        fulfil(*promise, WorkerHandshake{{}, _failure->message()});
    }
    // The map is moved out and cleared before fulfilling, so no request is answered twice and a
    // moved-from map is not relied on.
    auto pending = std::move(_pendingRequests);
    _pendingRequests.clear();
    for (auto& [id, result] : pending)
        fulfil(*result, WorkerResult(*_failure));
}

void SherpaOnnxASRIsolateWorker::_endIfIdleAfterDispose() {
    // Only a running process gets the shutdown frame; closing the write channel lets the worker
    // read to its end and exit.
    if (_disposed && _pendingRequests.empty() && _process->state() == QProcess::Running) {
        _writeFrame(WorkerProtocol::encode(CommandChannelMessage(WorkerShutdown{})));
        _process->closeWriteChannel();
    }
}

// Setting _disposed makes a later dispose return at once. _failure is already set when kill
// triggers _workerEnded, so _workerEnded returns early.
void SherpaOnnxASRIsolateWorker::close() {
    _disposed = true;
    _failEverything(WorkerError("The speech recognizer was closed"));
    _process->kill();
}

bool SherpaOnnxASRIsolateWorker::isRunning() const { return _process->state() != QProcess::NotRunning; }

qint64 SherpaOnnxASRIsolateWorker::processId() const { return _process->processId(); }

QCoro::Task<> SherpaOnnxASRIsolateWorker::initialize(OvSherpaOnnxASRConfig config) {
    // Named locals throughout: GCC 12 mis-destroys temporaries inside co_await.
    auto sending = _sendCommandToIsolate({IsolateCommand::initialize, std::move(config)});
    co_await sending;
}

QCoro::Task<std::string> SherpaOnnxASRIsolateWorker::recognize(OvRecognizeInput input) {
    auto sending = _sendCommandToIsolate({IsolateCommand::recognize, std::move(input)});
    co_return resultOf<std::string>(co_await sending, "a text for a recognition");
}

QCoro::Task<OvRecognizeInput> SherpaOnnxASRIsolateWorker::tts(std::string text) {
    auto sending = _sendCommandToIsolate({IsolateCommand::tts, std::move(text)});
    co_return resultOf<OvRecognizeInput>(co_await sending, "samples for a synthesis");
}

QCoro::Task<> SherpaOnnxASRIsolateWorker::initializeVoiceActivity(std::string modelPath) {
    // This throws orvalo::Exception before any request is registered.
    requireShippedVoiceActivityModel(modelPath);
    auto sending = _sendCommandToIsolate({IsolateCommand::initializeVoiceActivity, std::move(modelPath)});
    co_await sending;
}

void SherpaOnnxASRIsolateWorker::requireShippedVoiceActivityModel(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot read the voice activity model " + path + ": " + file.errorString().toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw Exception("Cannot read the voice activity model " + path);
    // toHex yields lowercase hex, so the expected constant is compared in that form.
    if (hash.result().toHex().toStdString() != SherpaOnnxVad::kModelSha256)
        throw Exception("The voice activity model " + path + " is damaged or not the expected Silero model");
}

QCoro::Task<bool> SherpaOnnxASRIsolateWorker::detectSpeech(OvRecognizeInput input) {
    auto sending = _sendCommandToIsolate({IsolateCommand::detectSpeech, std::move(input)});
    co_return resultOf<VoiceActivity>(co_await sending, "voice activity for a detection").speech;
}

QCoro::Task<> SherpaOnnxASRIsolateWorker::resetVoiceActivity() {
    auto sending = _sendCommandToIsolate({IsolateCommand::resetVoiceActivity, std::monostate{}});
    co_await sending;
}

QCoro::Task<> SherpaOnnxASRIsolateWorker::dispose() {
    // A second dispose, or one after close, does nothing.
    if (_disposed)
        co_return;
    // The request is already registered when _disposed is set, so the shutdown in
    // _endIfIdleAfterDispose waits for this request's own answer.
    auto sent = _sendCommandToIsolate({IsolateCommand::dispose, std::monostate{}});
    _disposed = true;
    try {
        co_await sent;
    } catch (const std::exception& failure) {
        // Nothing is left to release when the worker is already gone.
        log("Speech recognizer dispose: " + describeFailure(failure));
    }
}

} // namespace orvalo
