#pragma once

#include "Async/ScreenDialogs.h"

#include <QPointer>
#include <QQuickItem>

namespace orvalo {

/// A screen's dialogs as QML dialogs over the screen's view. Each gives the
/// keyboard focus back to the control that had it once it has closed.
class QuickScreenDialogs : public ScreenDialogs {
public:
    void bind(QQuickItem* view) override { _view = view; }

    QCoro::Task<bool> confirm(QString message, QString title, QString rejectText) override;
    QCoro::Task<> showError(QString title, QString message) override;
    QCoro::Task<> showSpeechSettings(std::shared_ptr<MouthAndEars> speech) override;
    QCoro::Task<bool> offerModelDownload() override;

private:
    QPointer<QQuickItem> _view;
};

} // namespace orvalo
