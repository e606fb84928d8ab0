import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The home screen: the two languages and the buttons to the modes and the profile.
// The modes wait, with the reason shown, while both languages are the same; the
// choices stay free so that the two can be swapped.
ScreenPage {
    id: screen
    Accessible.name: "Mode selection"

    required property ModeSelectionWidgetController controller

    StackView.onActivated: controller.reloadPreferences()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Orvalo"
            font.bold: true
            font.pixelSize: 30
        }
        Label {
            objectName: "versionText"
            Layout.alignment: Qt.AlignHCenter
            text: screen.controller.versionText
            Accessible.name: "Version " + text
        }
        GridLayout {
            Layout.alignment: Qt.AlignHCenter
            columns: 2
            columnSpacing: 16

            Label {
                text: "Known lang"
            }
            FocusingComboBox {
                objectName: "knownLangBox"
                Layout.preferredWidth: 200
                model: screen.controller.languageNames
                currentIndex: screen.controller.knownLangIndex
                onActivated: index => screen.controller.chooseKnownLang(index)
                Accessible.name: "Known lang"
                Accessible.description: displayText
            }
            Label {
                text: "Learning lang"
            }
            FocusingComboBox {
                objectName: "learningLangBox"
                Layout.preferredWidth: 200
                model: screen.controller.languageNames
                currentIndex: screen.controller.learningLangIndex
                onActivated: index => screen.controller.chooseLearningLang(index)
                Accessible.name: "Learning lang"
                Accessible.description: displayText
            }
        }
        AlertLabel {
            objectName: "languageProblem"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            visible: text.length > 0
            text: screen.controller.languageProblem
            color: "#B00020"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            objectName: "dueTodayCount"
            Layout.alignment: Qt.AlignHCenter
            visible: screen.controller.modesAvailable
            text: "Phrases due for review today: " + screen.controller.dueTodayCount
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            objectName: "studentModeButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            text: "Student mode"
            Accessible.name: text
            highlighted: true
            enabled: screen.controller.modesAvailable
            onClicked: screen.controller.openStudentMode()
        }
        Button {
            objectName: "teacherModeButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            text: "Teacher mode"
            Accessible.name: text
            highlighted: true
            enabled: screen.controller.modesAvailable
            onClicked: screen.controller.openTeacherMode()
        }
        Button {
            objectName: "progressButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            text: "Progress"
            Accessible.name: text
            enabled: screen.controller.modesAvailable
            onClicked: screen.controller.openProgress()
        }
        Button {
            objectName: "profileButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 240
            text: "Profile"
            Accessible.name: text
            onClicked: screen.controller.openProfile()
        }
    }
}
