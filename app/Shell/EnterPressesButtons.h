#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace orvalo {

/// Makes Enter and keypad Enter press the focused button as Space does, in the
/// whole window the item is in, screens and dialogs alike: Qt Quick buttons take
/// only Space. Enter still reaches text fields and combo boxes, which use it.
class EnterPressesButtons : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit EnterPressesButtons(QQuickItem* parent = nullptr);

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _watch(QQuickWindow* window);

    QPointer<QQuickWindow> _window;
};

} // namespace orvalo
