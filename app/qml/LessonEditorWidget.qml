import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The lesson editor: top bar, title, recognised speech, description and the question cards.
Page {
    id: editor

    required property LessonEditorWidgetController controller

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
                    onClicked: editor.controller.addQuestion()
                }
                ToolButton {
                    text: "\u2913"
                    font.pixelSize: 22
                    Accessible.name: qsTr("Save")
                    enabled: !editor.controller.saving
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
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
                        text: qsTr("Learning lang: ") + editor.controller.learningLang
                    }
                    Label {
                        text: qsTr("Known lang: ") + editor.controller.knownLang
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

            TextField {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                placeholderText: qsTr("Title")
                Accessible.name: placeholderText
                text: editor.controller.title
                onTextEdited: editor.controller.title = text
            }
            TextArea {
                Layout.fillWidth: true
                Layout.preferredHeight: 2 * font.pixelSize * 1.6 + topPadding + bottomPadding
                readOnly: true
                placeholderText: qsTr("recognized speech:")
                Accessible.name: qsTr("recognized speech:")
                text: editor.controller.speech.recognizedText
                onTextChanged: cursorPosition = length
                background: Rectangle {
                    border.color: palette.mid
                    radius: 4
                    color: "transparent"
                }
            }
        }

        TextField {
            Layout.fillWidth: true
            placeholderText: qsTr("Description")
            Accessible.name: placeholderText
            text: editor.controller.description
            onTextEdited: editor.controller.description = text
        }

        Repeater {
            model: editor.controller.lessonFindings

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
            model: editor.controller.questions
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
        visible: editor.controller.message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        background: Rectangle {
            radius: 4
            color: "#323232"
        }

        Label {
            text: editor.controller.message
            color: "white"
            Accessible.name: text
        }
    }
}
