import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The lesson editor: top bar, title, recognised speech, description and the question cards.
ScreenPage {
    id: editor
    Accessible.name: qsTr("Lesson editor")

    required property LessonEditorWidgetController controller

    Shortcut {
        sequence: StandardKey.Save
        enabled: !editor.controller.saver.saving
        onActivated: editor.controller.save()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: topBar.implicitHeight
            contentWidth: topBar.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            clip: true

            RowLayout {
                id: topBar
                spacing: 8

                MouthAndEarsStatusWidget {
                    controller: editor.controller.speech.status
                }
                ToolButton {
                    text: "+"
                    font.pixelSize: 22
                    Accessible.name: qsTr("Add question")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: editor.controller.cards.addQuestion()
                }
                ToolButton {
                    text: "\u2913"
                    font.pixelSize: 22
                    Accessible.name: qsTr("Save")
                    enabled: !editor.controller.saver.saving
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Save (Ctrl+S)")
                    onClicked: editor.controller.save()
                }
                ToolButton {
                    text: "\u2190"
                    font.pixelSize: 22
                    Accessible.name: qsTr("Back")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: editor.controller.back()
                }
                ColumnLayout {
                    spacing: 0
                    Label {
                        text: qsTr("Learning lang: ") + editor.controller.fields.learningLang
                    }
                    Label {
                        text: qsTr("Known lang: ") + editor.controller.fields.knownLang
                    }
                }
                ToolButton {
                    text: "\u2699"
                    font.pixelSize: 22
                    Accessible.name: qsTr("Settings")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: editor.controller.speech.settings()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            LabeledTextField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                name: qsTr("Title")
                text: editor.controller.fields.title
                onTextEdited: editor.controller.fields.title = text
            }
            LabeledTextArea {
                Layout.fillWidth: true
                name: qsTr("recognized speech:")
                readOnly: true
                minimumLines: 2
                text: editor.controller.speech.recognizedText
                // The newest words stay in sight.
                onTextChanged: area.cursorPosition = area.length
                area.background: Rectangle {
                    border.color: palette.mid
                    radius: 4
                    color: "transparent"
                }
            }
        }

        LabeledTextField {
            Layout.fillWidth: true
            name: qsTr("Description")
            text: editor.controller.fields.description
            onTextEdited: editor.controller.fields.description = text
        }

        Repeater {
            model: editor.controller.check.lessonFindings

            Label {
                required property string modelData
                Layout.fillWidth: true
                text: "\u26A0 " + modelData
                color: "#b71c1c"
                wrapMode: Text.Wrap
                Accessible.name: qsTr("Finding: %1").arg(modelData)
            }
        }

        ListView {
            id: questionList
            objectName: "questionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: editor.controller.cards.questions
            reuseItems: false
            Accessible.name: qsTr("Questions")
            ScrollBar.vertical: ScrollBar {}

            delegate: QuestionEditorWidget {
                required property QtObject modelData
                controller: modelData
                width: questionList.width - 12
            }
        }
    }

    Pane {
        visible: editor.controller.saver.message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        background: Rectangle {
            radius: 4
            color: "#323232"
        }

        AlertLabel {
            text: editor.controller.saver.message
            color: "white"
        }
    }
}
