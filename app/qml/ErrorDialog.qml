import QtQuick
import QtQuick.Controls
import Orvalo

// An error report with one "Close" button.
Dialog {
    id: dialog

    required property DialogController controller

    modal: true
    focus: true
    title: controller.title
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 32 : 420)

    onClosed: controller.finish(false)

    Label {
        objectName: "message"
        width: dialog.availableWidth
        text: dialog.controller.message
        wrapMode: Text.Wrap
    }

    // The safe choice first: Enter right after the dialog opens does nothing harmful.
    onOpened: firstButton.forceActiveFocus(Qt.TabFocusReason)

    footer: DialogButtonBox {
        Accessible.name: "Dialog buttons"
        alignment: Qt.AlignRight
        Button {
            id: firstButton
            objectName: "closeButton"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
    }
}
