import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// A yes/no question; how it closed goes to the controller.
Dialog {
    id: dialog

    required property DialogController controller

    modal: true
    focus: true
    title: controller.title
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 32 : 420)

    onClosed: controller.finish(result === Dialog.Accepted)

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
            objectName: "cancelButton"
            text: dialog.controller.rejectText
            flat: true
            onClicked: dialog.reject()
        }
        Button {
            objectName: "yesButton"
            text: "Yes"
            flat: true
            onClicked: dialog.accept()
        }
    }
}
