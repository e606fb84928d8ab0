#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace orvalo {

/// The picture an author adds to a generation request, as the form checks it
/// before anything is sent.
class GeneratorPicture {
public:
    /// The backend's limit (4,000,000 bytes, called 4MB in messages).
    static constexpr std::int64_t kMaxBytes = 4'000'000;

    /// Reads the file's size and kind now.
    explicit GeneratorPicture(QString path);

    const QString& path() const { return _path; }
    /// The form's error lines for this picture, each ending with a line break; empty when it may be sent.
    QString problems() const;

    /// The upload's content type from the extension (case-insensitive): jpg and jpeg
    /// give image/jpeg, png image/png, anything else application/octet-stream.
    static QString mimeTypeOf(const QString& path);
    /// Bytes in mebibytes, the shortest decimal that reads back exactly, with at least one decimal place.
    static QString mebibytesText(std::int64_t bytes);

private:
    QString _path;
    std::int64_t _bytes = 0;
    /// Why the file cannot be read; empty when it can.
    QString _readFailure;
    bool _pngOrJpeg = false;
};

} // namespace orvalo
