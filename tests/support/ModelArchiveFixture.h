/*
 * Builds model archives for download tests. tinyModelMembers reads the committed model files into
 * ordered path and content pairs under one top folder. withMember swaps or drops one pair to make
 * a broken variant. makeTarBz2 packs the pairs into a bzip2 tar, and serveWithRanges serves that
 * archive from any start offset.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace orvalo::test {

using ArchiveMembers = std::vector<std::pair<QString, QByteArray>>;

/// The committed tiny Whisper model as the release archive lays it out, with
/// two members the recogniser does not need around it.
inline ArchiveMembers tinyModelMembers() {
    ArchiveMembers members{{QStringLiteral("sherpa-onnx-whisper-base/README.md"), "A model.\n"}};
    for (const char* name : {"base-encoder.int8.onnx", "base-decoder.int8.onnx", "base-tokens.txt"}) {
        // ORVALO_SOURCE_DIR is joined to the literal at compile time, so the files are read from
        // the source tree whatever the working directory is.
        QFile file(QStringLiteral(ORVALO_SOURCE_DIR "/tests/fixtures/tiny-whisper/") + name);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the tiny model");
        members.emplace_back(QStringLiteral("sherpa-onnx-whisper-base/") + name, file.readAll());
    }
    members.emplace_back(QStringLiteral("sherpa-onnx-whisper-base/test_wavs/0.wav"), QByteArray(64, 'w'));
    return members;
}

/// `members` as a bzip2-compressed tar archive, as the model is published.
inline QByteArray makeTarBz2(const ArchiveMembers& members) {
    QByteArray bytes;
    archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_bzip2(writer);
    // The write callback appends each block that libarchive produces to `bytes` and reports the
    // whole block as written; no open or close callback is given.
    archive_write_open(
        writer, &bytes, nullptr,
        [](archive*, void* target, const void* data, size_t size) -> la_ssize_t {
            static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
            return static_cast<la_ssize_t>(size);
        },
        nullptr);
    for (const auto& [path, content] : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, path.toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, content.size());
        archive_write_header(writer, entry);
        archive_write_data(writer, content.constData(), static_cast<size_t>(content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return bytes;
}

/// `members` with the one at `path` given `content`, or left out when `content` is null.
inline ArchiveMembers withMember(ArchiveMembers members, const QString& path, const QByteArray& content) {
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it->first != path)
            continue;
        // A null QByteArray drops the member, while an empty but non-null one keeps it with no
        // content; break follows the erase at once, so the erased iterator is never advanced.
        if (content.isNull())
            members.erase(it);
        else
            it->second = content;
        break;
    }
    return members;
}

/// Serves `archive` with range requests honoured ("Range: bytes=N-" gives 206).
template <class Server> void serveWithRanges(Server& server, QByteArray archive) {
    server.setHandler([archive](const typename Server::Request& request) {
        const auto range = request.headers.find("range");
        if (range == request.headers.end())
            return typename Server::Reply(200, archive);
        // The text after "bytes=" is split at '-' and only its start is read, so "bytes=100-"
        // gives 100; an end in the header is ignored and the reply runs to the last byte.
        const qsizetype from = QByteArray::fromStdString(range->second).mid(6).split('-').front().toLongLong();
        // A start at or past the end, such as 50 for a 50-byte archive, gets 416 with no body.
        if (from >= archive.size())
            return typename Server::Reply(416, {});
        // For a start of 100 in a 500-byte archive this reads "bytes 100-499/500".
        const QByteArray contentRange = "bytes " + QByteArray::number(from) + "-" +
                                        QByteArray::number(archive.size() - 1) + "/" + QByteArray::number(archive.size());
        return typename Server::Reply(206, archive.mid(from), {{"Content-Range", contentRange}});
    });
}

} // namespace orvalo::test
