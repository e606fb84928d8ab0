#pragma once

#include "CommandMessage.h"
#include "WorkerError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orvalo {

/// The answer to detectSpeech.
struct VoiceActivity {
    bool speech = false;
};

/// What a response carries: nothing (initialize, dispose and the other
/// voice-activity commands), a text (recognize), samples (tts), voice activity
/// (detectSpeech) or the failure of the command. Always return it from a task
/// as WorkerResult(...): a bare std::monostate would pick the task's own empty state.
using WorkerResult = std::variant<std::monostate, std::string, OvRecognizeInput, WorkerError, VoiceActivity>;

/// Client to worker: one request, matched to its response by `id`.
struct WorkerRequest {
    std::int64_t id = 0;
    CommandMessage message;
};

/// Client to worker: end the worker; nothing is answered.
struct WorkerShutdown {};

/// Worker to client, first message only: the worker is ready, or `error` says
/// why it cannot serve (for example a library version mismatch).
struct WorkerHandshake {
    std::string sherpaOnnxVersion;
    std::string error;
};

/// Worker to client: the result of the request with `id`.
struct WorkerResponse {
    std::int64_t id = 0;
    WorkerResult result;
};

using CommandChannelMessage = std::variant<WorkerRequest, WorkerShutdown>;
using ResponseChannelMessage = std::variant<WorkerHandshake, WorkerResponse>;

/// The binary form of the messages between the app and orvalo-asr-worker
/// (big-endian numbers, length-prefixed texts; no Qt, so the worker builds
/// wherever sherpa-onnx does). Every message is a copy; decoding throws
/// orvalo::Exception on malformed bytes.
class WorkerProtocol {
public:
    static std::string encode(const CommandChannelMessage& message);
    static std::string encode(const ResponseChannelMessage& message);
    static CommandChannelMessage decodeCommand(std::string_view bytes);
    static ResponseChannelMessage decodeResponse(std::string_view bytes);
};

} // namespace orvalo
