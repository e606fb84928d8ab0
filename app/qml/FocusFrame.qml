import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The window's one keyboard focus frame: drawn above screens and dialogs around
// whichever control has the keyboard focus, so every screen shows focus alike.
// Its colours keep a 3:1 contrast with the page in either theme. It stays hidden
// while the focus came from a mouse click: the pointer already shows where that is.
Item {
    id: holder

    readonly property Item target: Window.activeFocusItem
    // The frame itself, in the window's overlay so that dialogs show it too.
    readonly property Rectangle outline: frame
    readonly property int gap: 2

    // A control, not a screen or other focus scope holding one.
    function focusable(item) {
        return item.activeFocusOnTab || (item.focusPolicy !== undefined && item.focusPolicy !== Qt.NoFocus);
    }

    function follow() {
        if (!frame.visible || !frame.parent)
            return;
        const corner = holder.target.mapToItem(frame.parent, 0, 0);
        const margin = holder.gap + frame.border.width;
        frame.x = corner.x - margin;
        frame.y = corner.y - margin;
        frame.width = holder.target.width + 2 * margin;
        frame.height = holder.target.height + 2 * margin;
    }

    onTargetChanged: follow()
    // Controls move (a screen slides in, a list scrolls): the frame follows every frame drawn.
    Connections {
        target: holder.Window.window
        function onAfterAnimating() { holder.follow(); }
    }

    Rectangle {
        id: frame
        parent: holder.Overlay.overlay
        z: 1000000
        color: "transparent"
        radius: 4
        border.width: 2
        border.color: holder.Material.theme === Material.Dark ? "#90CAF9" : "#0D47A1"
        visible: holder.target !== null && holder.target.visible && holder.focusable(holder.target)
                 && holder.target.focusReason !== Qt.MouseFocusReason
        onVisibleChanged: holder.follow()
    }
}
