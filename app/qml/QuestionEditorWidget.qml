import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// One question: its two ask texts, its answer cards and what the lesson check found in it.
Pane {
    id: card

    required property QuestionEditorWidgetController controller

    padding: 8
    background: Rectangle {
        radius: 6
        color: palette.alternateBase
        border.color: palette.mid
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        RowLayout {
            Layout.fillWidth: true

            ColumnLayout {
                Layout.fillWidth: true

                LabeledTextField {
                    Layout.fillWidth: true
                    name: qsTr("Ask (Learning Lang)")
                    text: card.controller.askLearning
                    onTextEdited: card.controller.askLearning = text
                }
                LabeledTextField {
                    Layout.fillWidth: true
                    name: qsTr("Ask (Known Lang)")
                    text: card.controller.askKnown
                    onTextEdited: card.controller.askKnown = text
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 0

                ToolButton {
                    text: "\u266A"
                    Accessible.name: qsTr("Say question and listen to answer")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: card.controller.askAndListen()
                }
                ToolButton {
                    text: "\u2715"
                    Accessible.name: qsTr("Delete question and its answers")
                    ToolTip.visible: hovered
                    ToolTip.text: Accessible.name
                    onClicked: card.controller.deleteQuestion()
                }
            }
        }

        Repeater {
            model: card.controller.findings

            Label {
                required property string modelData
                Layout.fillWidth: true
                text: "\u26A0 " + modelData
                color: "#b71c1c"
                wrapMode: Text.Wrap
                Accessible.name: qsTr("Finding: %1").arg(modelData)
            }
        }

        Repeater {
            model: card.controller.answers

            AnswerEditorWidget {
                required property QtObject modelData
                controller: modelData
                Layout.fillWidth: true
                Layout.leftMargin: 32
            }
        }

        Button {
            text: qsTr("Add Answer")
            flat: true
            Accessible.name: text
            onClicked: card.controller.addAnswer()
        }
    }
}
