import QtQuick
import QtQuick.Controls
import Orvalo

// An error report with one "Close" button.
Dialog {
    id: dialog

    required property DialogController controller

    modal: true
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

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "closeButton"
            text: "Close"
            flat: true
            onClicked: dialog.close()
        }
    }
}
