/*
 * Helpers shared by the recognizer tests: they locate the committed tiny model, build a recognizer
 * configuration from any folder that holds its three files, and copy the model into a scratch
 * folder with at most one file altered, so tests can feed damaged models. readAll turns an
 * unopenable file into an empty array, and writeAll gives false when the open fails or fewer bytes
 * are written than given.
 */
#pragma once

#include "OvASR/OvSherpaOnnxASRConfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <string>

namespace orvalo::test {

inline const char* kEncoderName = "base-encoder.int8.onnx";
inline const char* kDecoderName = "base-decoder.int8.onnx";
inline const char* kTokensName = "base-tokens.txt";

/// The committed tiny Whisper-architecture model.
inline QString tinyModelDir() { return QStringLiteral(ORVALO_SOURCE_DIR "/tests/fixtures/tiny-whisper"); }

// The braces fill language, encoder, decoder and tokens in that order, each path being `dir`
// joined with its fixed file name.
inline OvSherpaOnnxASRConfig modelConfig(std::string language, const QString& dir = tinyModelDir()) {
    const QDir folder(dir);
    return {std::move(language), folder.filePath(kEncoderName).toStdString(),
            folder.filePath(kDecoderName).toStdString(), folder.filePath(kTokensName).toStdString()};
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// A copy of the tiny model in `dir` with one file changed by `edit`.
template <class Edit> void copyModelWithEdit(const QString& dir, const QString& fileName, Edit edit) {
    for (const char* name : {kEncoderName, kDecoderName, kTokensName}) {
        QByteArray bytes = readAll(QDir(tinyModelDir()).filePath(name));
        // A `fileName` matching none of the three names, such as an empty string, copies the model
        // unchanged.
        if (fileName == name)
            edit(bytes);
        writeAll(QDir(dir).filePath(name), bytes);
    }
}

} // namespace orvalo::test
