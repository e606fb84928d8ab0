import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvalo

// The author's latest generation job and the generations left, in one centred
// column: loading, the refresh button after a failed fetch, a running job, or
// how the job ended with the quota and the next step (or why this server
// cannot generate); under the job's lines, why it has no picture when its upload failed.
ScreenPage {
    id: page
    Accessible.name: "Lesson generation"

    required property LessonGeneratorStatusWidgetController controller

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 32)
        spacing: 14

        LoadingView {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            visible: page.controller.loading
        }
        RoundButton {
            objectName: "refreshButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !page.controller.loading && !page.controller.hasStatus
            text: "\u27F3"
            font.pixelSize: 28
            Accessible.name: "Refresh"
            onClicked: page.controller.refresh()
        }

        Label {
            objectName: "statusLine"
            Layout.fillWidth: true
            visible: page.controller.hasStatus
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: 20
            text: page.controller.statusLine
        }
        Repeater {
            model: page.controller.detailLines
            Label {
                required property string modelData
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: modelData
            }
        }
        Label {
            objectName: "pictureLine"
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Material.color(Material.Red)
            text: page.controller.pictureLine
        }
        ProgressBar {
            objectName: "runningProgress"
            Layout.fillWidth: true
            visible: page.controller.processing
            indeterminate: true
            Accessible.name: "Generating"
        }
        Label {
            objectName: "elapsedText"
            Layout.fillWidth: true
            visible: page.controller.processing && text.length > 0
            horizontalAlignment: Text.AlignHCenter
            opacity: 0.8
            text: page.controller.elapsedText
        }
        Button {
            objectName: "editGeneratedLessonButton"
            Layout.alignment: Qt.AlignHCenter
            visible: page.controller.completed
            highlighted: true
            text: "Edit generated lesson"
            Accessible.name: "Edit generated lesson"
            onClicked: page.controller.editLesson()
        }
        Label {
            objectName: "quotaLine"
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: page.controller.quotaLine
        }
        Button {
            objectName: "generateNewLessonButton"
            Layout.alignment: Qt.AlignHCenter
            visible: page.controller.canGenerate
            text: "Generate new lesson"
            Accessible.name: "Generate new lesson"
            onClicked: page.controller.generateNewLesson()
        }
        Label {
            objectName: "unavailableLine"
            Layout.fillWidth: true
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.controller.unavailableLine
        }
        Label {
            objectName: "upgradeText"
            Layout.fillWidth: true
            visible: page.controller.offersUpgrade
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Please upgrade your account to generate more lessons!"
        }
        Button {
            objectName: "upgradeAccountButton"
            Layout.alignment: Qt.AlignHCenter
            visible: page.controller.offersUpgrade
            text: "Upgrade account"
            Accessible.name: "Upgrade account"
            onClicked: page.controller.upgradeAccount()
        }
        Button {
            objectName: "backButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: "Back"
            Accessible.name: "Back"
            onClicked: page.controller.close()
        }
    }
}
