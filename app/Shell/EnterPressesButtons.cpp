/*
 * Watches the key events of the window the item is in. When Enter reaches a focused Qt Quick
 * button, a Space key event goes to that button instead and the Enter is swallowed. itemChange
 * moves the filter whenever the item enters another window.
 */
#include "EnterPressesButtons.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace orvalo {

namespace {

bool isEnter(const QKeyEvent& key) {
    const bool enterKey = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // Only the keypad flag may be set, so Shift+Enter or Ctrl+Enter pass through unchanged.
    return enterKey && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// window() may still be null here; itemChange installs the filter once the item joins a scene.
EnterPressesButtons::EnterPressesButtons(QQuickItem* parent) : QQuickItem(parent) { _watch(window()); }

void EnterPressesButtons::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange)
        _watch(data.window);
    QQuickItem::itemChange(change, data);
}

void EnterPressesButtons::_watch(QQuickWindow* window) {
    if (_window)
        _window->removeEventFilter(this);
    _window = window;
    if (_window)
        _window->installEventFilter(this);
}

bool EnterPressesButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    QQuickItem* focused = _window->activeFocusItem();
    if (!isEnter(key) || !focused || !focused->inherits("QQuickAbstractButton"))
        return false;
    // Press and release are each turned into Space with the same auto-repeat flag, so the button
    // sees a whole Space press.
    QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key.isAutoRepeat());
    QCoreApplication::sendEvent(focused, &space);
    return true;
}

} // namespace orvalo
