/*
 * Turns the messages between the app and the worker into flat byte strings and parses them back.
 * ByteWriter appends big-endian unsigned numbers, texts with a 32-bit length prefix and sample
 * blocks; ByteReader reads the same fields in the same order from a string_view, going through
 * malformed() on any short read or leftover bytes. Each message starts with a Tag byte; requests
 * then carry a 64-bit id, the command byte and the argument's variant index, and responses carry
 * the id and a ResultKind byte. Nothing in the bytes names a field, so each encode and its decode
 * must list fields in the same order.
 */
#include "WorkerProtocol.h"

#include <cstring>

namespace orvalo {

namespace {

// The first byte of every message says which message it is.
enum class Tag : std::uint8_t { request = 1, shutdown, handshake, response };
// Both enums' numbers travel in the bytes, so the app and the worker must agree on them.
enum class ResultKind : std::uint8_t { nothing = 1, text, samples, failure, voiceActivity };

[[noreturn]] void malformed() {
    throw Exception("Malformed message between the app and the speech recognition worker");
}

class ByteWriter {
public:
    // Most significant byte first: for a uint32_t the shift starts at 24, so 0x00000102 is written
    // as 00 00 01 02.
    template <class Unsigned> void number(Unsigned value) {
        for (int shift = 8 * (sizeof(Unsigned) - 1); shift >= 0; shift -= 8)
            _bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    void text(const std::string& value) {
        // The byte count comes first, so a text may contain any byte, including zero.
        number(static_cast<std::uint32_t>(value.size()));
        _bytes += value;
    }
    // Samples stay in the machine's own float layout: both ends run on it.
    void samples(const OvRecognizeInput& input) {
        // The rate is sent as an unsigned 32-bit number; ByteReader casts it back to int32_t.
        number(static_cast<std::uint32_t>(input.sampleRate));
        // The count is in samples, not bytes; the reader multiplies it by sizeof(float).
        number(static_cast<std::uint32_t>(input.samples.size()));
        _bytes.append(reinterpret_cast<const char*>(input.samples.data()), input.samples.size() * sizeof(float));
    }
    std::string take() { return std::move(_bytes); }

private:
    std::string _bytes;
};

/// Reads what ByteWriter wrote; any read past the end is a malformed message.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : _bytes(bytes) {}

    template <class Unsigned> Unsigned number() {
        Unsigned value = 0;
        for (char byte : _take(sizeof(Unsigned)))
            value = static_cast<Unsigned>((value << 8) | static_cast<unsigned char>(byte));
        return value;
    }
    // The length is read first, then that many bytes are copied, because the view points into the
    // caller's buffer.
    std::string text() { return std::string(_take(number<std::uint32_t>())); }
    OvRecognizeInput samples() {
        OvRecognizeInput input;
        input.sampleRate = static_cast<std::int32_t>(number<std::uint32_t>());
        const std::uint32_t count = number<std::uint32_t>();
        // Bounded by the bytes present, so a damaged count cannot allocate wildly.
        const std::string_view raw = _take(std::size_t(count) * sizeof(float));
        // With a count of zero, raw is empty, the copy is skipped and the samples stay empty.
        input.samples.resize(count);
        if (!raw.empty())
            std::memcpy(input.samples.data(), raw.data(), raw.size());
        return input;
    }
    // Called last by each decoder, so trailing bytes after the expected fields make the whole
    // message malformed.
    void requireEnd() const {
        if (!_bytes.empty())
            malformed();
    }

private:
    std::string_view _take(std::size_t count) {
        // Checks before consuming anything, so a failed read leaves _bytes unchanged.
        if (count > _bytes.size())
            malformed();
        const std::string_view taken = _bytes.substr(0, count);
        _bytes.remove_prefix(count);
        return taken;
    }

    // A view into the caller's bytes, which must outlive the reader.
    std::string_view _bytes;
};

} // namespace

std::string WorkerProtocol::encode(const CommandChannelMessage& message) {
    ByteWriter out;
    // A shutdown is the Tag byte alone.
    if (std::holds_alternative<WorkerShutdown>(message)) {
        out.number(static_cast<std::uint8_t>(Tag::shutdown));
        return out.take();
    }
    const auto& request = std::get<WorkerRequest>(message);
    out.number(static_cast<std::uint8_t>(Tag::request));
    out.number(static_cast<std::uint64_t>(request.id));
    out.number(static_cast<std::uint8_t>(request.message.command));
    const auto& argument = request.message.argument;
    // decodeCommand reads 1 as a configuration, 2 as samples and 3 as a text, so this index
    // matches only while the argument variant keeps that order.
    out.number(static_cast<std::uint8_t>(argument.index()));
    // language, encoder, decoder and tokens, in the order decodeCommand reads them back.
    if (const auto* config = std::get_if<OvSherpaOnnxASRConfig>(&argument)) {
        out.text(config->language);
        out.text(config->encoder);
        out.text(config->decoder);
        out.text(config->tokens);
    } else if (const auto* input = std::get_if<OvRecognizeInput>(&argument)) {
        out.samples(*input);
    } else if (const auto* text = std::get_if<std::string>(&argument)) {
        out.text(*text);
    }
    return out.take();
}

std::string WorkerProtocol::encode(const ResponseChannelMessage& message) {
    ByteWriter out;
    // Tag, version, error; an empty error tells the client the worker can serve.
    if (const auto* handshake = std::get_if<WorkerHandshake>(&message)) {
        out.number(static_cast<std::uint8_t>(Tag::handshake));
        out.text(handshake->sherpaOnnxVersion);
        out.text(handshake->error);
        return out.take();
    }
    const auto& response = std::get<WorkerResponse>(message);
    out.number(static_cast<std::uint8_t>(Tag::response));
    out.number(static_cast<std::uint64_t>(response.id));
    // Each alternative gets its own ResultKind byte; std::monostate falls through to nothing.
    if (const auto* text = std::get_if<std::string>(&response.result)) {
        out.number(static_cast<std::uint8_t>(ResultKind::text));
        out.text(*text);
    } else if (const auto* input = std::get_if<OvRecognizeInput>(&response.result)) {
        out.number(static_cast<std::uint8_t>(ResultKind::samples));
        out.samples(*input);
    } else if (const auto* failure = std::get_if<WorkerError>(&response.result)) {
        out.number(static_cast<std::uint8_t>(ResultKind::failure));
        // Both texts are rebuilt into a WorkerError by decodeResponse.
        out.text(failure->message());
        out.text(failure->stack());
    } else if (const auto* activity = std::get_if<VoiceActivity>(&response.result)) {
        out.number(static_cast<std::uint8_t>(ResultKind::voiceActivity));
        // The bool goes out as 0 or 1, the only values decodeResponse accepts.
        out.number(static_cast<std::uint8_t>(activity->speech));
    } else {
        out.number(static_cast<std::uint8_t>(ResultKind::nothing));
    }
    return out.take();
}

CommandChannelMessage WorkerProtocol::decodeCommand(std::string_view bytes) {
    ByteReader in(bytes);
    // Any byte is cast here; values other than shutdown and request are rejected just below.
    const auto tag = static_cast<Tag>(in.number<std::uint8_t>());
    if (tag == Tag::shutdown) {
        in.requireEnd();
        return WorkerShutdown{};
    }
    if (tag != Tag::request)
        malformed();
    WorkerRequest request;
    request.id = static_cast<std::int64_t>(in.number<std::uint64_t>());
    const auto command = in.number<std::uint8_t>();
    // Accepts every command byte from 0 up to that of resetVoiceActivity.
    if (command > static_cast<std::uint8_t>(IsolateCommand::resetVoiceActivity))
        malformed();
    request.message.command = static_cast<IsolateCommand>(command);
    switch (in.number<std::uint8_t>()) {
    // Index 0 leaves the argument default-constructed.
    case 0:
        break;
    case 1: {
        OvSherpaOnnxASRConfig config;
        config.language = in.text();
        config.encoder = in.text();
        config.decoder = in.text();
        config.tokens = in.text();
        request.message.argument = std::move(config);
        break;
    }
    case 2:
        request.message.argument = in.samples();
        break;
    case 3:
        request.message.argument = in.text();
        break;
    default:
        malformed();
    }
    in.requireEnd();
    return request;
}

ResponseChannelMessage WorkerProtocol::decodeResponse(std::string_view bytes) {
    ByteReader in(bytes);
    // Only handshake and response tags are accepted; a request or shutdown tag here is malformed.
    const auto tag = static_cast<Tag>(in.number<std::uint8_t>());
    if (tag == Tag::handshake) {
        WorkerHandshake handshake;
        handshake.sherpaOnnxVersion = in.text();
        handshake.error = in.text();
        in.requireEnd();
        return handshake;
    }
    if (tag != Tag::response)
        malformed();
    WorkerResponse response;
    response.id = static_cast<std::int64_t>(in.number<std::uint64_t>());
    // A byte outside the enumerators lands in the default case and is rejected.
    switch (static_cast<ResultKind>(in.number<std::uint8_t>())) {
    case ResultKind::nothing:
        break;
    case ResultKind::text:
        response.result = in.text();
        break;
    case ResultKind::samples:
        response.result = in.samples();
        break;
    case ResultKind::failure: {
        std::string text = in.text();
        std::string stack = in.text();
        response.result = WorkerError(text, std::move(stack));
        break;
    }
    case ResultKind::voiceActivity: {
        const auto speech = in.number<std::uint8_t>();
        if (speech > 1)
            malformed();
        response.result = VoiceActivity{speech == 1};
        break;
    }
    default:
        malformed();
    }
    in.requireEnd();
    return response;
}

} // namespace orvalo
