/*
 * Checks that WorkerProtocol turns each kind of command-channel and response-channel message into
 * a byte string and back into the same variant alternative with equal contents, and that empty,
 * truncated or padded input is refused with Exception. The two roundTrip helpers wrap a value in
 * its channel message, encode it, decode it and pull out the expected alternative. The handshake
 * and shutdown cases call encode and decode directly, because the helpers only extract requests
 * and responses.
 */
#include "OvASR/WorkerProtocol.h"

#include <gtest/gtest.h>

using namespace orvalo;

namespace {

// std::get throws std::bad_variant_access if decoding yields a different alternative, so a message
// that comes back as the wrong kind fails the test instead of being returned.
WorkerRequest roundTrip(const WorkerRequest& request) {
    const auto decoded = WorkerProtocol::decodeCommand(WorkerProtocol::encode(CommandChannelMessage(request)));
    return std::get<WorkerRequest>(decoded);
}

WorkerResponse roundTrip(const WorkerResponse& response) {
    const auto decoded = WorkerProtocol::decodeResponse(WorkerProtocol::encode(ResponseChannelMessage(response)));
    return std::get<WorkerResponse>(decoded);
}

} // namespace

TEST(WorkerProtocol, RequestsArriveAsCopiesOfWhatWasSent) {
    // The decoder path holds a space and a multi-byte UTF-8 character, so the encoding must carry
    // both through unchanged.
    const OvSherpaOnnxASRConfig config{"pl", "/m/enc.onnx", "/m/dec ü.onnx", "/m/tokens.txt"};
    const OvRecognizeInput input{{0.5f, -1.0f, 0.25f}, 16000};
    // Id 0 and an id of 2^40, past 32 bits, check that ids are neither dropped nor narrowed; each
    // command carries its own argument alternative, including an empty std::monostate.
    const std::vector<WorkerRequest> requests = {
        {0, {IsolateCommand::initialize, config}},
        {1, {IsolateCommand::recognize, input}},
        {7, {IsolateCommand::tts, std::string("Dzień dobry")}},
        {(std::int64_t(1) << 40), {IsolateCommand::dispose, std::monostate{}}},
        {8, {IsolateCommand::initializeVoiceActivity, std::string("/m/silero_vad.onnx")}},
        {9, {IsolateCommand::detectSpeech, input}},
        {10, {IsolateCommand::resetVoiceActivity, std::monostate{}}},
    };
    // The loop compares only id, command and which alternative is held; the contents of the first
    // three requests are compared afterwards.
    for (const auto& request : requests) {
        const WorkerRequest copy = roundTrip(request);
        EXPECT_EQ(copy.id, request.id);
        EXPECT_EQ(copy.message.command, request.message.command);
        EXPECT_EQ(copy.message.argument.index(), request.message.argument.index());
    }
    const auto configCopy = std::get<OvSherpaOnnxASRConfig>(roundTrip(requests[0]).message.argument);
    EXPECT_EQ(configCopy.language, "pl");
    EXPECT_EQ(configCopy.decoder, "/m/dec ü.onnx");
    EXPECT_EQ(configCopy.tokens, "/m/tokens.txt");
    // Samples are compared exactly, so the codec must keep every float bit for bit; the values
    // chosen are exactly representable.
    EXPECT_EQ(std::get<OvRecognizeInput>(roundTrip(requests[1]).message.argument).samples, input.samples);
    EXPECT_EQ(std::get<std::string>(roundTrip(requests[2]).message.argument), "Dzień dobry");
}

TEST(WorkerProtocol, ResponsesCarryEachKindOfResult) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(roundTrip(WorkerResponse{3, std::monostate{}}).result));
    // The leading space must survive, so result text may not be trimmed.
    EXPECT_EQ(std::get<std::string>(roundTrip(WorkerResponse{4, std::string(" hello")}).result), " hello");
    const auto samples = std::get<OvRecognizeInput>(roundTrip(WorkerResponse{5, OvRecognizeInput{{0.f, 0.f}, 16000}}).result);
    EXPECT_EQ(samples.samples.size(), 2u);
    EXPECT_EQ(samples.sampleRate, 16000);
    // An error built from a message alone keeps that message as toString() and has an empty stack.
    const auto failure = std::get<WorkerError>(roundTrip(WorkerResponse{6, WorkerError("Exception: no model")}).result);
    EXPECT_EQ(failure.toString(), "Exception: no model");
    EXPECT_EQ(failure.stack(), "");
    // Both values are tried, since a codec that always wrote the same bool would pass either case
    // on its own.
    for (const bool speech : {true, false})
        EXPECT_EQ(std::get<VoiceActivity>(roundTrip(WorkerResponse{7, VoiceActivity{speech}}).result).speech, speech);

    const auto handshake = std::get<WorkerHandshake>(
        WorkerProtocol::decodeResponse(WorkerProtocol::encode(ResponseChannelMessage(WorkerHandshake{"1.13.8", ""}))));
    EXPECT_EQ(handshake.sherpaOnnxVersion, "1.13.8");
    EXPECT_EQ(handshake.error, "");
    EXPECT_TRUE(std::holds_alternative<WorkerShutdown>(
        WorkerProtocol::decodeCommand(WorkerProtocol::encode(CommandChannelMessage(WorkerShutdown{})))));
}

// Renders bytes as lowercase hex so a failing case shows bytes that may not print; for example
// byte 200 gives 200 >> 4 = 12 → 'c' and 200 & 0xF = 8 → '8', so "c8".
std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    // unsigned char keeps bytes of 0x80 and above from turning negative and indexing outside
    // kDigits.
    for (unsigned char byte : bytes)
        text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
    return text;
}

TEST(WorkerProtocol, DamagedMessagesAreRefused) {
    const std::string request = WorkerProtocol::encode(
        CommandChannelMessage(WorkerRequest{1, {IsolateCommand::recognize, OvRecognizeInput{{1.f, 2.f, 3.f}, 16000}}}));
    const std::string response = WorkerProtocol::encode(ResponseChannelMessage(WorkerResponse{1, std::string("text")}));
    // Empty input, a single byte that is no message, a request one byte short and a request with
    // an extra zero byte: the decoder must refuse trailing bytes as well as missing ones.
    const std::vector<std::string> badRequests = {std::string(), std::string(1, '\x7f'),
                                                  request.substr(0, request.size() - 1), request + std::string(1, '\0')};
    for (const auto& bytes : badRequests)
        EXPECT_THROW(WorkerProtocol::decodeCommand(bytes), Exception) << hex(bytes);
    const std::vector<std::string> badResponses = {std::string(), std::string(1, '\x7f'),
                                                   response.substr(0, response.size() - 2)};
    for (const auto& bytes : badResponses)
        EXPECT_THROW(WorkerProtocol::decodeResponse(bytes), Exception) << hex(bytes);
}
