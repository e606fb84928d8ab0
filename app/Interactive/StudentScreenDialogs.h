#pragma once

#include "MouthAndEars/MouthAndEars.h"

#include <QCoro/QCoroTask>
#include <QString>

class QObject;

namespace orvalo {

/// The modal dialogs the student screen opens over its own view. `screen` is
/// the screen's controller; each task completes when its dialog closes and
/// throws orvalo::Exception when the dialog cannot be made.
class StudentScreenDialogs {
public:
    virtual ~StudentScreenDialogs() = default;

    /// "Cancel" and "Yes": true only for "Yes".
    virtual QCoro::Task<bool> confirm(const QObject* screen, QString message, QString title) = 0;
    /// One button "Close".
    virtual QCoro::Task<> showError(const QObject* screen, QString title, QString message) = 0;
    /// The voice and speed dialog for `speech`'s voices and speed.
    virtual QCoro::Task<> showSpeechSettings(const QObject* screen, std::shared_ptr<MouthAndEars> speech) = 0;
    /// The offer to download the missing recognition model: true once it is installed.
    virtual QCoro::Task<bool> offerModelDownload(const QObject* screen) = 0;
};

} // namespace orvalo
