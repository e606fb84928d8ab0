import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// Stands for a mode screen that is not part of the app yet.
Page {
    id: screen

    required property PlaceholderScreenController controller

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: screen.controller.title
            font.pixelSize: 24
        }
        Label {
            objectName: "placeholderText"
            Layout.alignment: Qt.AlignHCenter
            text: screen.controller.text
        }
        Button {
            objectName: "backButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Back"
            onClicked: screen.StackView.view.pop()
        }
    }
}
