#pragma once

#include "Interactive/StudentScreenDialogs.h"

namespace orvalo {

/// The student screen's dialogs as QML dialogs over the screen's view.
class QuickStudentScreenDialogs : public StudentScreenDialogs {
public:
    QCoro::Task<bool> confirm(const QObject* screen, QString message, QString title) override;
    QCoro::Task<> showError(const QObject* screen, QString title, QString message) override;
    QCoro::Task<> showSpeechSettings(const QObject* screen, std::shared_ptr<MouthAndEars> speech) override;
    QCoro::Task<bool> offerModelDownload(const QObject* screen) override;
};

} // namespace orvalo
