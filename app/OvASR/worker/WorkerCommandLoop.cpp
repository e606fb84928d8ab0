#include "WorkerCommandLoop.h"

#include "OvASR/FrameBuffer.h"
#include "OvASR/SherpaOnnxVersion.h"
#include "Support/Log.h"

#include <unistd.h>

#include <cerrno>

namespace orvalo {

WorkerCommandLoop::WorkerCommandLoop(int inputFd, int outputFd)
    : _inputFd(inputFd), _outputFd(outputFd) {}

std::optional<QByteArray> WorkerCommandLoop::_readFrame() {
    char buffer[64 * 1024];
    for (;;) {
        if (auto frame = _frames.next())
            return frame;
        const ssize_t count = ::read(_inputFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        _frames.append(QByteArray(buffer, static_cast<qsizetype>(count)));
    }
}

void WorkerCommandLoop::_send(const ResponseChannelMessage& message) {
    const QByteArray bytes = FrameBuffer::frame(WorkerProtocol::encode(message));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(_outputFd, bytes.constData() + written,
                                      static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the client is gone; the next read ends the loop
        written += count;
    }
}

QCoro::Task<WorkerResult> WorkerCommandLoop::_carryOut(CommandMessage message) {
    switch (message.command) {
    case IsolateCommand::initialize: {
        auto* config = std::get_if<OvSherpaOnnxASRConfig>(&message.argument);
        if (!config)
            throw Exception("initialize needs a configuration");
        _engine = std::make_unique<SherpaOnnxASR>();
        auto initializing = _engine->initialize(std::move(*config));
        co_await initializing;
        co_return WorkerResult(std::monostate{});
    }
    case IsolateCommand::dispose:
        if (_engine) {
            auto disposing = _engine->dispose();
            co_await disposing;
        }
        co_return WorkerResult(std::monostate{});
    case IsolateCommand::recognize: {
        auto* input = std::get_if<OvRecognizeInput>(&message.argument);
        if (!_engine)
            throw Exception("The recognizer is not initialized");
        if (!input)
            throw Exception("recognize needs audio samples");
        auto recognizing = _engine->recognize(std::move(*input));
        co_return WorkerResult(co_await recognizing);
    }
    case IsolateCommand::tts: {
        auto* text = std::get_if<std::string>(&message.argument);
        if (!_engine)
            throw Exception("The recognizer is not initialized");
        if (!text)
            throw Exception("tts needs a text");
        auto synthesizing = _engine->tts(std::move(*text));
        co_return WorkerResult(co_await synthesizing);
    }
    }
    throw Exception("Unknown command");
}

QCoro::Task<int> WorkerCommandLoop::run() {
    WorkerHandshake handshake;
    handshake.sherpaOnnxVersion = SherpaOnnxVersion::loaded();
    try {
        SherpaOnnxVersion::require(handshake.sherpaOnnxVersion);
    } catch (const std::exception& failure) {
        handshake.error = describeFailure(failure);
    }
    _send(handshake);
    if (!handshake.error.empty())
        co_return 1;

    while (auto frame = _readFrame()) {
        CommandChannelMessage message;
        try {
            message = WorkerProtocol::decodeCommand(*frame);
        } catch (const std::exception& failure) {
            // Without an id nothing can be answered; the stream is out of step.
            log("orvalo-asr-worker: " + describeFailure(failure));
            co_return 1;
        }
        if (std::holds_alternative<WorkerShutdown>(message))
            co_return 0;
        auto& request = std::get<WorkerRequest>(message);
        WorkerResponse response{request.id, {}};
        try {
            auto carrying = _carryOut(std::move(request.message));
            response.result = co_await carrying;
        } catch (const std::exception& failure) {
            response.result = WorkerError(describeFailure(failure));
        }
        _send(response);
    }
    co_return 0;
}

} // namespace orvalo
