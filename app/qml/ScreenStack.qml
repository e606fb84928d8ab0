import QtQuick
import QtQuick.Controls

// The main frame's stack of screens, driven by Navigator. A screen is a view
// of this module with a required property "controller".
StackView {
    id: stack

    // A screen that shows takes the keyboard focus: where it was when the screen
    // was left, or else its first control.
    function focusCurrentScreen() {
        const screen = stack.currentItem;
        if (!screen || !stack.visible)
            return;
        screen.forceActiveFocus(Qt.OtherFocusReason);
        if (stack.Window.activeFocusItem !== screen)
            return;
        const first = screen.nextItemInFocusChain(true);
        for (let ancestor = first; ancestor; ancestor = ancestor.parent) {
            if (ancestor === screen) {
                first.forceActiveFocus(Qt.TabFocusReason);
                return;
            }
        }
    }

    onCurrentItemChanged: Qt.callLater(focusCurrentScreen)
    onVisibleChanged: Qt.callLater(focusCurrentScreen)

    function pushScreen(url, controller) {
        return push(url, {"controller": controller});
    }

    function replaceScreen(url, controller) {
        return replace(url, {"controller": controller});
    }

    function popScreen() {
        pop();
    }
}
