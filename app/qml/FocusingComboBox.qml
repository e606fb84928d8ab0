import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A combo box whose open list gives the keyboard focus to the entry the arrows
// highlight, so that a screen reader says each one as it is reached. The keys
// still steer the box, and the focus comes back to it when the list closes.
ComboBox {
    id: box

    property bool listHasFocus: false

    function focusHighlighted() {
        const entry = popup.opened ? popup.contentItem.itemAtIndex(highlightedIndex) : null;
        if (!entry)
            return;
        listHasFocus = true;
        entry.forceActiveFocus(Qt.TabFocusReason);
    }

    onHighlightedIndexChanged: focusHighlighted()
    // The box says its choice itself: the field inside that shows it is no control of its own.
    Component.onCompleted: contentItem.Accessible.ignored = !editable

    Connections {
        target: box.popup
        function onOpened() { box.focusHighlighted(); }
        function onClosed() {
            if (box.listHasFocus)
                box.forceActiveFocus(Qt.TabFocusReason);
            box.listHasFocus = false;
        }
    }

    // The style's entry, which also hands its keys to the box.
    delegate: MenuItem {
        required property int index
        required property string modelData
        width: ListView.view.width
        text: modelData
        Material.foreground: box.currentIndex === index ? ListView.view.contentItem.Material.accent
                                                        : ListView.view.contentItem.Material.foreground
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        Accessible.name: text
        Keys.forwardTo: [box]
    }
}
