#pragma once

#include "ScreenDialogs.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQuickItem;

namespace orvalo {

/// What every screen's controller is: the navigator pushes it with its view,
/// binds its dialogs to that view and then says it is shown; the screen starts
/// its work there, never in its constructor, so that whatever fails can say so
/// in a dialog. A screen leaves only through close(), which the navigator
/// carries out.
class ScreenController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    /// `dialogs`: none for a screen that opens no dialog.
    explicit ScreenController(std::shared_ptr<ScreenDialogs> dialogs, QObject* parent = nullptr);

    /// Called by the navigator once `view` shows this screen. Only the first call counts.
    void show(QQuickItem* view);
    bool isShown() const { return _shown; }

    /// Asks the navigator to take this screen off the stack ("Back", "Exit", a failed start).
    Q_INVOKABLE void close();

signals:
    /// Carried out by the navigator.
    void closeRequested();

protected:
    /// The screen's work starts here.
    virtual void onShown() {}
    const std::shared_ptr<ScreenDialogs>& dialogs() const { return _dialogs; }

private:
    std::shared_ptr<ScreenDialogs> _dialogs;
    bool _shown = false;
};

} // namespace orvalo
