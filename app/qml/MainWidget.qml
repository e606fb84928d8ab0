import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvalo

// The root view: the loading view until the services are configured, then
// the screens behind the sign-in wrapper, with a one-time notice above them.
ScreenPage {
    id: root
    Accessible.name: "Orvalo"

    required property MainWidgetController controller

    // Keyboard use of every screen and dialog of the window.
    EnterPressesButtons {}
    FocusFrame {}
    FocusInView {}

    LoadingView {
        objectName: "configuringView"
        anchors.fill: parent
        visible: !root.controller.configured
    }

    Loader {
        anchors.fill: parent
        active: root.controller.configured
        sourceComponent: ColumnLayout {
            spacing: 0

            Pane {
                objectName: "noticeBar"
                Layout.fillWidth: true
                visible: root.controller.notice.length > 0
                Material.background: Material.color(Material.BlueGrey, Material.Shade100)

                RowLayout {
                    anchors.fill: parent
                    Label {
                        Layout.fillWidth: true
                        text: root.controller.notice
                        wrapMode: Text.Wrap
                        Accessible.name: text
                    }
                    Button {
                        objectName: "dismissNoticeButton"
                        text: "OK"
                        flat: true
                        Accessible.name: "Dismiss notice"
                        onClicked: root.controller.dismissNotice()
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ScreenStack {
                    id: stack
                    objectName: "screenStack"
                    anchors.fill: parent
                    visible: root.controller.signIn.step === SignInController.SignedIn
                    Component.onCompleted: root.controller.navigator.attach(stack)
                }

                SignInWrapper {
                    anchors.fill: parent
                    visible: !stack.visible
                    controller: root.controller.signIn
                    onboardingImage: root.controller.onboardingImage
                }
            }
        }
    }
}
