import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// Asks for a larger account by e-mail; the address can be selected and copied.
ScreenPage {
    id: page
    Accessible.name: "Upgrade account"

    required property UpgradeAccountWidgetController controller

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(480, parent.width - 32)
        spacing: 24

        TextEdit {
            objectName: "requestText"
            Layout.fillWidth: true
            text: page.controller.requestText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignHCenter
            color: page.palette.windowText
            font.pixelSize: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            objectName: "goToEmailButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: "Go to email app"
            onClicked: page.controller.prepareEmail()
        }
        Button {
            objectName: "backButton"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: "Back"
            onClicked: page.controller.close()
        }
    }
}
