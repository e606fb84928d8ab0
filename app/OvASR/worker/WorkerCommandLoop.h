#pragma once

#include "OvASR/FrameBuffer.h"
#include "OvASR/SherpaOnnxRecognizer.h"
#include "OvASR/SherpaOnnxVad.h"
#include "OvASR/WorkerProtocol.h"

#include <optional>
#include <string>

namespace orvalo {

/// The worker side of the recogniser: reads requests from one pipe, runs them
/// one at a time on its recogniser (or its voice-activity detector) and writes
/// each result (or WorkerError) to the other. Ends on "shutdown" or when the
/// client closes its end. Needs no Qt, so the worker builds for Windows too.
class WorkerCommandLoop {
public:
    WorkerCommandLoop(int inputFd, int outputFd);

    /// Sends the handshake, then serves requests. Gives the process exit code.
    int run();

private:
    std::optional<std::string> _readFrame();
    void _send(const ResponseChannelMessage& message);
    WorkerResult _carryOut(CommandMessage message);
    WorkerResult _carryOutVoiceActivity(CommandMessage message);

    int _inputFd;
    int _outputFd;
    FrameBuffer _frames;
    std::optional<SherpaOnnxRecognizer> _recognizer;
    std::optional<SherpaOnnxVad> _vad;
};

} // namespace orvalo
