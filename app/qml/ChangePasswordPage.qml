import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The signed-in user's old and new password.
ScreenPage {
    id: page
    Accessible.name: "Change password"

    required property ChangePasswordPageController controller

    Connections {
        target: page.controller
        function onChangeSucceeded() {
            oldPassword.clear();
            newPassword.clear();
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 32)
        spacing: 12
        enabled: !page.controller.busy

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Change password"
            font.pixelSize: 24
        }
        TextField {
            id: oldPassword
            objectName: "oldPasswordField"
            Layout.fillWidth: true
            placeholderText: "Current password"
            echoMode: TextInput.Password
            Accessible.name: placeholderText
        }
        TextField {
            id: newPassword
            objectName: "newPasswordField"
            Layout.fillWidth: true
            placeholderText: "New password"
            echoMode: TextInput.Password
            Accessible.name: placeholderText
            onAccepted: save.clicked()
        }
        Label {
            Layout.fillWidth: true
            text: page.controller.passwordRules
            wrapMode: Text.Wrap
            opacity: 0.7
            Accessible.name: text
        }
        AlertLabel {
            objectName: "errorText"
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.controller.errorText
            color: "#B00020"
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "changedText"
            Layout.fillWidth: true
            visible: page.controller.changed
            text: "Your password is changed."
            Accessible.name: text
        }
        Button {
            id: save
            objectName: "changePasswordButton"
            Layout.fillWidth: true
            highlighted: true
            text: "Change password"
            onClicked: page.controller.change(oldPassword.text, newPassword.text)
        }
        Button {
            objectName: "backButton"
            Layout.fillWidth: true
            flat: true
            text: "Back"
            onClicked: page.controller.close()
        }
    }
}
