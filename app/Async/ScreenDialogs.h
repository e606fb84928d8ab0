#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>

class QQuickItem;

namespace orvalo {

class MouthAndEars;

/// The modal dialogs a screen opens over its own view, one service per screen.
/// The navigator binds it to the view once the view exists; until then, and
/// after the view has gone, every dialog throws orvalo::Exception. Each task
/// completes when its dialog closes, or when the view goes away first.
///
/// A screen may be closed while its dialog is open: copy what the code after
/// the co_await needs into locals, or guard the screen with a QPointer.
class ScreenDialogs {
public:
    virtual ~ScreenDialogs() = default;

    /// The view the dialogs open over from now on.
    virtual void bind(QQuickItem* view) = 0;

    /// "Cancel" (or `rejectText`) and "Yes": true only for "Yes"; Escape, a
    /// click beside the dialog or the view going away count as "Cancel".
    /// Note the order: message, then title.
    virtual QCoro::Task<bool> confirm(QString message, QString title,
                                      QString rejectText = QStringLiteral("Cancel")) = 0;
    /// One button "Close". Note the order: title, then message.
    virtual QCoro::Task<> showError(QString title, QString message) = 0;
    /// The voice and speed dialog over the speech controller's settings.
    virtual QCoro::Task<> showSpeechSettings(std::shared_ptr<MouthAndEars> speech) = 0;
    /// The offer to download the missing recognition model: true once it is installed.
    virtual QCoro::Task<bool> offerModelDownload() = 0;
};

/// The model offer over `screen` while it is open; false once it has gone.
inline QCoro::Task<bool> offerModelWhileOpen(std::shared_ptr<ScreenDialogs> dialogs, QPointer<QObject> screen) {
    if (!screen)
        co_return false;
    auto offering = dialogs->offerModelDownload();
    co_return co_await offering;
}

} // namespace orvalo
