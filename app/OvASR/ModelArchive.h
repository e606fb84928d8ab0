#pragma once

#include <QString>

namespace orvalo {

/// The sherpa-onnx Whisper base release archive, as its publisher makes it:
/// the model's files under the top folder "sherpa-onnx-whisper-base/", among
/// other files the recogniser does not need.
class ModelArchive {
public:
    /// Unpacks the three model files of the archive at `archivePath` (any format
    /// and compression libarchive reads) into the existing folder `folder` and
    /// checks them; every other member is skipped and no member's own path is
    /// used for writing. Blocks: call it off the UI thread. Throws
    /// orvalo::Exception saying what is wrong: an unreadable, damaged or
    /// truncated archive, a model file missing, empty or over 2 GiB, an encoder
    /// without the metadata the recogniser reads, a token table of another form.
    static void extract(const QString& archivePath, const QString& folder);

    /// Checks the three files in `folder` as extract() does. Throws orvalo::Exception.
    static void checkModelFiles(const QString& folder);
};

} // namespace orvalo
