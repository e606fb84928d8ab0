/*
 * Unpacks the model files from a release archive and validates them. extract() walks every member
 * with libarchive and keeps only regular files whose path is the top folder plus a name from
 * ModelLocations::fileNames(). It writes each of those under its bare name in the target folder,
 * then runs checkModelFiles(). That check requires each listed file to be present and non-empty,
 * the first one (the encoder) to contain every metadata key, and the third one to read as a token
 * table.
 */
#include "ModelArchive.h"

#include "ModelLocations.h"
#include "Support/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <array>
#include <memory>
#include <string>

namespace orvalo {
namespace {

// Only members directly under this folder count; files with the same names anywhere else are
// skipped.
constexpr const char* kTopFolder = "sherpa-onnx-whisper-base/";
// An ONNX file without external data cannot be larger (a protobuf limit).
constexpr qint64 kMaxFileBytes = qint64{2} << 30;
// What sherpa-onnx reads from the encoder to run a Whisper model.
constexpr std::array kEncoderMetadata{"model_type", "n_mels",     "n_text_layer", "n_text_ctx",
                                      "n_text_state", "n_vocab",  "sot",          "eot",
                                      "transcribe",  "sot_sequence", "all_language_tokens",
                                      "all_language_codes"};

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

std::string archiveError(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? text : "unknown error";
}

// The model file a member is, or an empty name for members to skip.
QString modelFileOf(archive_entry* entry) {
    // Directories, links and other non-regular members are skipped.
    if (archive_entry_filetype(entry) != AE_IFREG)
        return {};
    // The UTF-8 name is preferred; the raw name is used when libarchive cannot give one in UTF-8.
    QString path = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                        : archive_entry_pathname(entry));
    // Archives packed from inside their folder store names such as "./sherpa-onnx-whisper-base/…".
    // Without this strip, those names would never match.
    if (path.startsWith(QStringLiteral("./")))
        path.remove(0, 2);
    for (const QString& name : ModelLocations::fileNames())
        if (path == QLatin1String(kTopFolder) + name)
            return name;
    return {};
}

void copyMemberData(archive* reader, const QString& target) {
    QFile file(target);
    // Truncate drops any earlier copy's tail, so a second member with the same name fully replaces
    // the first.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception("Cannot write " + target.toStdString() + ": " + file.errorString().toStdString());
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return;
        // ARCHIVE_WARN and better carry on; only ARCHIVE_FAILED and ARCHIVE_FATAL stop the copy.
        if (status < ARCHIVE_WARN)
            throw Exception("The model archive is damaged or incomplete: " + archiveError(reader));
        // Checked before writing: a block that would end past 2147483648 bytes (2 << 30) stops the
        // copy.
        if (offset + static_cast<la_int64_t>(size) > kMaxFileBytes)
            throw Exception("The model archive's " + QFileInfo(target).fileName().toStdString() +
                            " is larger than 2 GiB");
        // Each block comes with its own offset and may leave holes in sparse members, so it is
        // written at that offset rather than appended.
        if (!file.seek(offset) || file.write(static_cast<const char*>(block), static_cast<qint64>(size)) !=
                                      static_cast<qint64>(size))
            throw Exception("Cannot write " + target.toStdString() + ": " + file.errorString().toStdString());
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

} // namespace

void ModelArchive::extract(const QString& archivePath, const QString& folder) {
    const ArchiveReader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    // 65536 is the read block size in bytes. The unique_ptr frees the reader on every exit,
    // including thrown ones.
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 16) != ARCHIVE_OK)
        throw Exception("The model archive is damaged or incomplete: " + archiveError(reader.get()));
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw Exception("The model archive is damaged or incomplete: " + archiveError(reader.get()));
        const QString name = modelFileOf(entry);
        if (!name.isEmpty())
            copyMemberData(reader.get(), QDir(folder).filePath(name));
    }
    // A member that never appeared shows up here as a missing file.
    checkModelFiles(folder);
}

void ModelArchive::checkModelFiles(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : ModelLocations::fileNames()) {
        const QFileInfo file(dir.filePath(name));
        if (!file.isFile())
            throw Exception("The model archive does not hold " + std::string(kTopFolder) + name.toStdString());
        if (file.size() == 0)
            throw Exception("The model archive's " + name.toStdString() + " is empty");
    }
    // A plain byte search over the whole file, read into memory. Each key only has to occur
    // somewhere in it; nothing is parsed as ONNX metadata.
    const QByteArray encoder = readFile(dir.filePath(ModelLocations::fileNames()[0]));
    for (const char* key : kEncoderMetadata)
        if (!encoder.contains(key))
            throw Exception(std::string("The encoder lacks the metadata \"") + key +
                            "\" the recogniser needs: this is not a sherpa-onnx Whisper export");
    // Each non-empty line must be base64 characters, one space, then digits, such as "abc= 17".
    // Empty lines, such as the one after a final newline, are allowed.
    static const QRegularExpression tokenLine(QStringLiteral("^[A-Za-z0-9+/=]+ [0-9]+$"));
    const QList<QByteArray> lines = readFile(dir.filePath(ModelLocations::fileNames()[2])).split('\n');
    for (const QByteArray& line : lines)
        if (!line.isEmpty() && !tokenLine.match(QString::fromLatin1(line)).hasMatch())
            throw Exception("base-tokens.txt is not a token table (lines of base64 text and a number)");
}

} // namespace orvalo
