#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace orvalo {

class MouthAndEars;

/// The modal dialogs of one teacher-mode screen, shown over that screen.
/// All complete when the dialog closes.
class TeacherDialogs {
public:
    virtual ~TeacherDialogs() = default;

    /// "Cancel" (or `rejectText`) and "Yes": true for "Yes"; dismissal counts as "Cancel".
    virtual QCoro::Task<bool> confirm(QString message, QString title,
                                      QString rejectText = QStringLiteral("Cancel")) = 0;
    /// One "Close" button.
    virtual QCoro::Task<> showError(QString title, QString message) = 0;
    /// The voice and speed dialog over the speech controller's settings.
    virtual QCoro::Task<> showSpeechSettings(std::shared_ptr<MouthAndEars> mouthAndEars) = 0;
    /// The offer to download the missing recognition model: true once it is installed.
    virtual QCoro::Task<bool> offerModelDownload() = 0;
};

} // namespace orvalo
