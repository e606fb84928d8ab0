import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Why the program cannot start; closing it ends the program.
ScreenPage {
    id: page
    Accessible.name: "Orvalo cannot start"

    required property string message

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 32)
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvalo cannot start"
            font.pixelSize: 24
        }
        Label {
            objectName: "message"
            Layout.fillWidth: true
            text: page.message
            wrapMode: Text.Wrap
            Accessible.name: text
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: "Close"
            onClicked: Qt.quit()
        }
    }
}
