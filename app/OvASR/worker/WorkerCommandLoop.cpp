/*
 * Serves one client over two file descriptors. run first sends a handshake with the loaded library
 * version and, on a mismatch, the error, after which it exits with 1. Otherwise it reads
 * length-framed commands through FrameBuffer, decodes each, runs it with _carryOut and writes back
 * a response with the same id. A failure while carrying out a command becomes a WorkerError result
 * and the loop goes on; an undecodable frame ends it with 1. The recognizer and the detector live
 * in optionals, created by their initialize commands and replaced on each repeat.
 */
#include "WorkerCommandLoop.h"

#include "OvASR/SherpaOnnxVersion.h"
#include "Support/Log.h"

#include <unistd.h>

#include <cerrno>

namespace orvalo {

WorkerCommandLoop::WorkerCommandLoop(int inputFd, int outputFd)
    : _inputFd(inputFd), _outputFd(outputFd) {}

// Frames already buffered are returned before reading again, since one read can deliver several
// frames or part of one.
std::optional<std::string> WorkerCommandLoop::_readFrame() {
    char buffer[64 * 1024];
    for (;;) {
        if (auto frame = _frames.next())
            return frame;
        const auto count = ::read(_inputFd, buffer, sizeof buffer);
        // An interrupted read is retried; end of input or any other error gives nullopt, which run
        // treats as the client having gone and ends with 0.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        _frames.append(std::string_view(buffer, static_cast<std::size_t>(count)));
    }
}

void WorkerCommandLoop::_send(const ResponseChannelMessage& message) {
    const std::string bytes = FrameBuffer::frame(WorkerProtocol::encode(message));
    std::size_t written = 0;
    // write may accept fewer bytes than asked, so the loop continues from where it stopped.
    while (written < bytes.size()) {
        const auto count = ::write(_outputFd, bytes.data() + written,
                                   static_cast<unsigned>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return; // the client is gone; the next read ends the loop
        written += static_cast<std::size_t>(count);
    }
}

WorkerResult WorkerCommandLoop::_carryOut(CommandMessage message) {
    switch (message.command) {
    case IsolateCommand::initialize: {
        auto* config = std::get_if<OvSherpaOnnxASRConfig>(&message.argument);
        if (!config)
            throw Exception("initialize needs a configuration");
        // emplace destroys any previous recognizer and builds a fresh one, so a repeated
        // initialize works here even though one SherpaOnnxRecognizer accepts it only once.
        _recognizer.emplace();
        _recognizer->initialize(std::move(*config));
        return WorkerResult(std::monostate{});
    }
    case IsolateCommand::dispose:
        // The detector is destroyed, but the recognizer is only disposed and stays in the
        // optional; a later recognize then fails inside the recognizer, not at the "not
        // initialized" check.
        _vad.reset();
        if (_recognizer)
            _recognizer->dispose();
        return WorkerResult(std::monostate{});
    case IsolateCommand::recognize: {
        auto* input = std::get_if<OvRecognizeInput>(&message.argument);
        if (!_recognizer)
            throw Exception("The recognizer is not initialized");
        if (!input)
            throw Exception("recognize needs audio samples");
        return WorkerResult(_recognizer->recognize(*input));
    }
    case IsolateCommand::tts: {
        auto* text = std::get_if<std::string>(&message.argument);
        if (!_recognizer)
            throw Exception("The recognizer is not initialized");
        if (!text)
            throw Exception("tts needs a text");
        return WorkerResult(_recognizer->tts(*text));
    }
    case IsolateCommand::initializeVoiceActivity:
    case IsolateCommand::detectSpeech:
    case IsolateCommand::resetVoiceActivity:
        return _carryOutVoiceActivity(std::move(message));
    }
    // Reached when the command matches none of the cases above.
    throw Exception("Unknown command");
}

WorkerResult WorkerCommandLoop::_carryOutVoiceActivity(CommandMessage message) {
    if (message.command == IsolateCommand::initializeVoiceActivity) {
        auto* modelPath = std::get_if<std::string>(&message.argument);
        if (!modelPath)
            throw Exception("initializeVoiceActivity needs the model path");
        // A new detector replaces any previous one, starting with no pending samples.
        _vad.emplace(*modelPath);
        return WorkerResult(std::monostate{});
    }
    if (!_vad)
        throw Exception("The voice activity detector is not initialized");
    if (message.command == IsolateCommand::resetVoiceActivity) {
        _vad->reset();
        return WorkerResult(std::monostate{});
    }
    // Only detectSpeech is left at this point.
    auto* input = std::get_if<OvRecognizeInput>(&message.argument);
    if (!input)
        throw Exception("detectSpeech needs audio samples");
    return WorkerResult(VoiceActivity{_vad->acceptWaveform(input->samples)});
}

int WorkerCommandLoop::run() {
    WorkerHandshake handshake;
    // Taken before the check, so even a failed handshake tells the client which version was found.
    handshake.sherpaOnnxVersion = SherpaOnnxVersion::loaded();
    try {
        SherpaOnnxVersion::require(handshake.sherpaOnnxVersion);
    } catch (const std::exception& failure) {
        handshake.error = describeFailure(failure);
    }
    _send(handshake);
    // After a mismatch no command is read.
    if (!handshake.error.empty())
        return 1;

    while (auto frame = _readFrame()) {
        CommandChannelMessage message;
        try {
            message = WorkerProtocol::decodeCommand(*frame);
        } catch (const std::exception& failure) {
            // Without an id nothing can be answered; the stream is out of step.
            log("orvalo-asr-worker: " + describeFailure(failure));
            return 1;
        }
        // Shutdown ends with 0 and is not answered.
        if (std::holds_alternative<WorkerShutdown>(message))
            return 0;
        auto& request = std::get<WorkerRequest>(message);
        // The id is set before the command runs, so a failure is still answered under the right
        // id.
        WorkerResponse response{request.id, {}};
        try {
            response.result = _carryOut(std::move(request.message));
        } catch (const std::exception& failure) {
            response.result = WorkerError(describeFailure(failure));
        }
        // Every decoded request gets exactly one response; a failed write is not retried.
        _send(response);
    }
    return 0;
}

} // namespace orvalo
