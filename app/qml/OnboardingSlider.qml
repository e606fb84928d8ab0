import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The one onboarding page before sign-in: picture, title, what the app does, "Sign in".
ScreenPage {
    id: page
    Accessible.name: "Welcome"

    required property url image
    signal finished

    function focusStart() {
        signInButton.forceActiveFocus(Qt.TabFocusReason);
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: page.height / 2
                color: "white"

                Image {
                    objectName: "onboardingImage"
                    anchors.fill: parent
                    anchors.leftMargin: 25
                    anchors.rightMargin: 25
                    source: page.image
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Orvalo"
                }
            }
            Item {
                Layout.preferredHeight: 15
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 25
                Layout.rightMargin: 25
                horizontalAlignment: Text.AlignHCenter
                text: "Orvalo"
                font.pixelSize: 24
            }
            Item {
                Layout.preferredHeight: 5
            }
            Label {
                objectName: "onboardingText"
                Layout.fillWidth: true
                Layout.leftMargin: 25
                Layout.rightMargin: 25
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 16
                text: "Learn foreign languages by listening and speaking.\n"
                      + "This App speaks and listens to your answers.\n"
                      + "You can learn phrases provided in the lessons.\n"
                      + "You must have an account to use this app, because most of the features require to be attributed only to you.\n"
            }
            Button {
                id: signInButton
                objectName: "onboardingSignInButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 10
                Layout.bottomMargin: 25
                text: "Sign in"
                font.pixelSize: 20
                Accessible.name: text
                onClicked: page.finished()
                contentItem: Label {
                    text: "Sign in"
                    font.pixelSize: 20
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                }
                background: Rectangle {
                    implicitWidth: 160
                    implicitHeight: 48
                    radius: 10
                    color: Material.color(Material.Blue)
                }
            }
        }
    }
}
