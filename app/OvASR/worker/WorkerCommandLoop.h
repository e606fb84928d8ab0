#pragma once

#include "OvASR/FrameBuffer.h"
#include "OvASR/SherpaOnnxASR.h"
#include "OvASR/WorkerProtocol.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace orvalo {

/// The worker side of the recogniser: reads requests from one pipe, runs them
/// one at a time on its engine and writes each result (or WorkerError) to the
/// other. Ends on "shutdown" or when the client closes its end.
class WorkerCommandLoop {
public:
    WorkerCommandLoop(int inputFd, int outputFd);

    /// Sends the handshake, then serves requests. Gives the process exit code.
    QCoro::Task<int> run();

private:
    std::optional<QByteArray> _readFrame();
    void _send(const ResponseChannelMessage& message);
    QCoro::Task<WorkerResult> _carryOut(CommandMessage message);

    int _inputFd;
    int _outputFd;
    FrameBuffer _frames;
    std::unique_ptr<SherpaOnnxASR> _engine;
};

} // namespace orvalo
