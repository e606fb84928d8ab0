import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The route "/profile": who is signed in and what can be done with the account.
// Pulling the page down reads the status again.
ScreenPage {
    id: page
    Accessible.name: "Profile"

    required property ProfilePageController controller

    Flickable {
        id: flickable
        anchors.fill: parent
        contentHeight: Math.max(height + 1, column.implicitHeight + 48)
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) page.controller.refresh()

        ColumnLayout {
            id: column
            objectName: "profileColumn"
            width: Math.min(420, flickable.width - 32)
            x: (flickable.width - width) / 2
            y: Math.max(24, (flickable.height - implicitHeight) / 2)
            spacing: 14
            enabled: !page.controller.busy

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "Profile"
                font.pixelSize: 24
            }
            Label {
                objectName: "signedInText"
                Layout.alignment: Qt.AlignHCenter
                text: page.controller.signedIn ? "SIGNED IN" : "NOT SIGNED IN"
            }
            AlertLabel {
                objectName: "statusProblemText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.controller.statusProblem
                color: "#B00020"
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
            Label {
                objectName: "userNameText"
                Layout.alignment: Qt.AlignHCenter
                text: "username: " + page.controller.userName
            }
            Label {
                objectName: "userIdText"
                Layout.alignment: Qt.AlignHCenter
                text: "userid: " + page.controller.userId
            }
            Label {
                objectName: "emailText"
                Layout.alignment: Qt.AlignHCenter
                visible: page.controller.email.length > 0
                text: "email: " + page.controller.email
            }
            Button {
                objectName: "changePasswordButton"
                Layout.fillWidth: true
                text: "Change password"
                onClicked: page.controller.changePassword()
            }
            Button {
                objectName: "deleteAccountButton"
                Layout.fillWidth: true
                text: "Delete account"
                onClicked: page.controller.deleteAccount()
            }
            Button {
                objectName: "signOutButton"
                Layout.fillWidth: true
                highlighted: true
                text: "Sign out"
                onClicked: page.controller.signOut()
            }
            Button {
                objectName: "clearLocalDataButton"
                Layout.fillWidth: true
                text: "Clear local data"
                onClicked: page.controller.clearLocalData()
            }
            Button {
                objectName: "upgradeAccountButton"
                Layout.fillWidth: true
                text: "Upgrade account"
                onClicked: page.controller.upgradeAccount()
            }
            Button {
                objectName: "progressButton"
                Layout.fillWidth: true
                text: "Progress"
                onClicked: page.controller.openProgress()
            }
            Button {
                objectName: "backButton"
                Layout.fillWidth: true
                flat: true
                text: "Back"
                onClicked: page.controller.close()
            }
            Label {
                objectName: "noticeText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.controller.notice
                wrapMode: Text.Wrap
                Accessible.name: text
            }
        }
    }
}
