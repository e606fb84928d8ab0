#pragma once

#include "LessonEditor/TeacherDialogs.h"

#include <QObject>
#include <QPointer>

namespace orvalo {

/// One teacher-mode screen's dialogs as QML dialogs over that screen's view.
class QuickTeacherDialogs : public TeacherDialogs {
public:
    /// The screen whose view the dialogs cover, known once its controller is made.
    void setScreen(QObject* screen) { _screen = screen; }

    QCoro::Task<bool> confirm(QString message, QString title, QString rejectText) override;
    QCoro::Task<> showError(QString title, QString message) override;
    QCoro::Task<> showSpeechSettings(std::shared_ptr<MouthAndEars> mouthAndEars) override;
    QCoro::Task<bool> offerModelDownload() override;

private:
    QPointer<QObject> _screen;
};

} // namespace orvalo
