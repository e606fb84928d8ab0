import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvalo

// The offer to download the speech recognition model, its progress, and what
// to do when it fails.
Dialog {
    id: dialog

    required property ModelDownloadDialogController controller
    readonly property int stage: controller.stage

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    title: "Speech recognition model"
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 32 : 520)

    onClosed: controller.decline()

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "offerText"
            Layout.fillWidth: true
            visible: dialog.stage === ModelDownloadDialogController.Offer
            text: dialog.controller.offerText
            wrapMode: Text.Wrap
        }
        ProgressBar {
            objectName: "progressBar"
            Layout.fillWidth: true
            visible: dialog.stage === ModelDownloadDialogController.Downloading
            indeterminate: dialog.controller.fraction < 0
            value: Math.max(0, dialog.controller.fraction)
            Accessible.name: dialog.controller.progressText
        }
        Label {
            objectName: "progressText"
            Layout.fillWidth: true
            visible: dialog.stage === ModelDownloadDialogController.Downloading
            text: dialog.controller.progressText
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "failureText"
            Layout.fillWidth: true
            visible: dialog.stage === ModelDownloadDialogController.Failed
            text: dialog.controller.failureText
            color: Material.color(Material.Red)
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "manualStepsText"
            Layout.fillWidth: true
            visible: dialog.stage === ModelDownloadDialogController.Failed
            text: dialog.controller.manualStepsText
            wrapMode: Text.Wrap
        }
    }

    // A row of its own: a button box keeps the place of a hidden button.
    footer: Control {
        padding: 8
        contentItem: RowLayout {
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            Button {
                objectName: "notNowButton"
                text: dialog.stage === ModelDownloadDialogController.Failed ? "Close" : "Not now"
                visible: dialog.stage !== ModelDownloadDialogController.Downloading
                flat: true
                onClicked: dialog.close()
            }
            Button {
                objectName: "cancelButton"
                text: "Cancel"
                visible: dialog.stage === ModelDownloadDialogController.Downloading
                flat: true
                onClicked: dialog.controller.cancel()
            }
            Button {
                objectName: "downloadButton"
                text: dialog.stage === ModelDownloadDialogController.Failed ? "Try again" : "Download"
                visible: dialog.stage !== ModelDownloadDialogController.Downloading
                highlighted: true
                onClicked: dialog.controller.download()
            }
        }
    }
}
