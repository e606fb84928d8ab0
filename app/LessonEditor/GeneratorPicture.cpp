/*
 * Inspects a picture for a generation request once, when it is constructed: its size and whether
 * its first eight bytes start with a PNG or JPEG signature, or else why the file cannot be opened.
 * problems turns that state into the form's error lines. The static helpers give the upload's
 * content type and the size text used in those lines.
 */
#include "GeneratorPicture.h"

#include <QFile>
#include <QLocale>

namespace orvalo {
namespace {

// The backend accepts what these signatures start, whatever the file's name says.
bool startsPngOrJpeg(const QByteArray& head) {
    return head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xFF\xD8\xFF");
}

} // namespace

GeneratorPicture::GeneratorPicture(QString path) : _path(std::move(path)) {
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        _readFailure = file.errorString();
        return;
    }
    _bytes = file.size();
    _pngOrJpeg = startsPngOrJpeg(file.read(8));
}

QString GeneratorPicture::problems() const {
    // An unreadable file reports only this line, because its size and kind were never read.
    if (!_readFailure.isEmpty())
        return QStringLiteral("image cannot be read (%1)\n").arg(_readFailure);
    QString lines;
    if (_bytes > kMaxBytes)
        lines += QStringLiteral("image size must be below 4MB (is %1)\n").arg(mebibytesText(_bytes));
    if (!_pngOrJpeg)
        lines += QStringLiteral("image must be a PNG or JPEG picture\n");
    return lines;
}

QString GeneratorPicture::mimeTypeOf(const QString& path) {
    // With no dot, lastIndexOf gives -1, so the whole lowercased path is compared.
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    return QStringLiteral("application/octet-stream");
}

QString GeneratorPicture::mebibytesText(std::int64_t bytes) {
    const double mebibytes = static_cast<double>(bytes) / 1024 / 1024;
    QString text = QString::number(mebibytes, 'f', QLocale::FloatingPointShortest);
    // Example: 4,194,304 bytes is exactly 4 mebibytes, which prints as 4 and becomes 4.0;
    // 5,000,000 bytes prints as 4.76837158203125.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace orvalo
