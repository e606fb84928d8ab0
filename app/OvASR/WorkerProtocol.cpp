#include "WorkerProtocol.h"

#include <QDataStream>
#include <QIODevice>

namespace orvalo {

namespace {

// The first byte of every message says which message it is.
enum class Tag : quint8 { request = 1, shutdown, handshake, response };
enum class ResultKind : quint8 { nothing = 1, text, samples, failure };

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

QDataStream& operator<<(QDataStream& out, const std::string& text) {
    return out << QByteArray::fromStdString(text);
}

std::string readString(QDataStream& in) {
    QByteArray bytes;
    in >> bytes;
    return bytes.toStdString();
}

void writeSamples(QDataStream& out, const OvRecognizeInput& input) {
    out << static_cast<qint32>(input.sampleRate) << static_cast<quint32>(input.samples.size());
    out.writeRawData(reinterpret_cast<const char*>(input.samples.data()),
                     static_cast<int>(input.samples.size() * sizeof(float)));
}

OvRecognizeInput readSamples(QDataStream& in) {
    qint32 sampleRate = 0;
    quint32 count = 0;
    in >> sampleRate >> count;
    OvRecognizeInput input;
    input.sampleRate = sampleRate;
    // Bounded by the bytes present, so a damaged count cannot allocate wildly.
    if (in.device()->bytesAvailable() < static_cast<qint64>(count) * qint64(sizeof(float))) {
        in.setStatus(QDataStream::ReadPastEnd);
        return input;
    }
    input.samples.resize(count);
    in.readRawData(reinterpret_cast<char*>(input.samples.data()), static_cast<int>(count * sizeof(float)));
    return input;
}

[[noreturn]] void malformed() {
    throw Exception("Malformed message between the app and the speech recognition worker");
}

void requireIntact(const QDataStream& in) {
    if (in.status() != QDataStream::Ok || !in.atEnd())
        malformed();
}

Tag readTag(QDataStream& in) {
    quint8 tag = 0;
    in >> tag;
    return static_cast<Tag>(tag);
}

} // namespace

QByteArray WorkerProtocol::encode(const CommandChannelMessage& message) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    if (std::holds_alternative<WorkerShutdown>(message)) {
        out << static_cast<quint8>(Tag::shutdown);
        return bytes;
    }
    const auto& request = std::get<WorkerRequest>(message);
    out << static_cast<quint8>(Tag::request) << static_cast<qint64>(request.id)
        << static_cast<quint8>(request.message.command);
    const auto& argument = request.message.argument;
    out << static_cast<quint8>(argument.index());
    if (const auto* config = std::get_if<OvSherpaOnnxASRConfig>(&argument))
        out << config->language << config->encoder << config->decoder << config->tokens;
    else if (const auto* input = std::get_if<OvRecognizeInput>(&argument))
        writeSamples(out, *input);
    else if (const auto* text = std::get_if<std::string>(&argument))
        out << *text;
    return bytes;
}

QByteArray WorkerProtocol::encode(const ResponseChannelMessage& message) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    if (const auto* handshake = std::get_if<WorkerHandshake>(&message)) {
        out << static_cast<quint8>(Tag::handshake) << handshake->sherpaOnnxVersion << handshake->error;
        return bytes;
    }
    const auto& response = std::get<WorkerResponse>(message);
    out << static_cast<quint8>(Tag::response) << static_cast<qint64>(response.id);
    if (const auto* text = std::get_if<std::string>(&response.result))
        out << static_cast<quint8>(ResultKind::text) << *text;
    else if (const auto* input = std::get_if<OvRecognizeInput>(&response.result)) {
        out << static_cast<quint8>(ResultKind::samples);
        writeSamples(out, *input);
    } else if (const auto* failure = std::get_if<WorkerError>(&response.result))
        out << static_cast<quint8>(ResultKind::failure) << failure->message() << failure->stack();
    else
        out << static_cast<quint8>(ResultKind::nothing);
    return bytes;
}

CommandChannelMessage WorkerProtocol::decodeCommand(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    const Tag tag = readTag(in);
    if (tag == Tag::shutdown) {
        requireIntact(in);
        return WorkerShutdown{};
    }
    if (tag != Tag::request)
        malformed();
    qint64 id = 0;
    quint8 command = 0;
    quint8 argumentIndex = 0;
    in >> id >> command >> argumentIndex;
    WorkerRequest request;
    request.id = id;
    if (command > static_cast<quint8>(IsolateCommand::dispose))
        malformed();
    request.message.command = static_cast<IsolateCommand>(command);
    switch (argumentIndex) {
    case 0:
        break;
    case 1: {
        OvSherpaOnnxASRConfig config;
        config.language = readString(in);
        config.encoder = readString(in);
        config.decoder = readString(in);
        config.tokens = readString(in);
        request.message.argument = std::move(config);
        break;
    }
    case 2:
        request.message.argument = readSamples(in);
        break;
    case 3:
        request.message.argument = readString(in);
        break;
    default:
        in.setStatus(QDataStream::ReadCorruptData);
    }
    requireIntact(in);
    return request;
}

ResponseChannelMessage WorkerProtocol::decodeResponse(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    const Tag tag = readTag(in);
    if (tag == Tag::handshake) {
        WorkerHandshake handshake;
        handshake.sherpaOnnxVersion = readString(in);
        handshake.error = readString(in);
        requireIntact(in);
        return handshake;
    }
    if (tag != Tag::response)
        malformed();
    qint64 id = 0;
    quint8 kind = 0;
    in >> id >> kind;
    WorkerResponse response;
    response.id = id;
    switch (static_cast<ResultKind>(kind)) {
    case ResultKind::nothing:
        break;
    case ResultKind::text:
        response.result = readString(in);
        break;
    case ResultKind::samples:
        response.result = readSamples(in);
        break;
    case ResultKind::failure: {
        std::string text = readString(in);
        std::string stack = readString(in);
        response.result = WorkerError(text, std::move(stack));
        break;
    }
    default:
        in.setStatus(QDataStream::ReadCorruptData);
    }
    requireIntact(in);
    return response;
}

} // namespace orvalo
