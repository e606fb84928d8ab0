import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// One answer: its variants, its translation and its speak, validate and delete buttons.
Pane {
    id: card

    required property AnswerEditorWidgetController controller
    // The variant whose field takes the focus once the variants are drawn anew, after
    // the button pressed to add or delete one went away with them; -1 for none.
    property int variantToFocus: -1

    padding: 8
    background: Rectangle {
        radius: 6
        color: card.controller.highlighted ? "#c8e6c9" : "#e3f2fd"
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Repeater {
                model: card.controller.variants
                onItemAdded: (index, row) => {
                    if (index !== card.variantToFocus)
                        return;
                    card.variantToFocus = -1;
                    row.field.forceActiveFocus(Qt.TabFocusReason);
                }

                RowLayout {
                    required property int index
                    required property string modelData
                    readonly property Item field: variantField.field
                    Layout.fillWidth: true

                    LabeledTextField {
                        id: variantField
                        Layout.fillWidth: true
                        name: qsTr("Answer (Learning Lang) %1").arg(parent.index + 1)
                        text: parent.modelData
                        onTextEdited: card.controller.setVariant(parent.index, text)
                    }
                    ToolButton {
                        visible: parent.index > 0
                        text: "\u2715"
                        Accessible.name: qsTr("Delete answer variant")
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: {
                            card.variantToFocus = activeFocus ? parent.index - 1 : -1;
                            card.controller.onDeleteAnswerVariant(parent.index);
                        }
                    }
                    ToolButton {
                        visible: parent.index === 0 && card.controller.canAddVariant
                        text: "+"
                        Accessible.name: qsTr("Add answer variant")
                        ToolTip.visible: hovered
                        ToolTip.text: Accessible.name
                        onClicked: {
                            card.variantToFocus = activeFocus ? card.controller.variants.length : -1;
                            card.controller.onAddAnswerVariant();
                        }
                    }
                }
            }

            LabeledTextField {
                Layout.fillWidth: true
                name: qsTr("Answer (Known Lang)")
                text: card.controller.knownLang
                onTextEdited: card.controller.knownLang = text
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 0

            ToolButton {
                text: "\u266A"
                enabled: card.controller.canSay
                Accessible.name: qsTr("Say answer")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: card.controller.say()
            }
            ToolButton {
                text: "\u2696"
                enabled: card.controller.canValidate
                Accessible.name: qsTr("Validate answer")
                Accessible.description: card.controller.validateTooltip
                ToolTip.visible: hovered
                ToolTip.text: card.controller.validateTooltip
                onClicked: card.controller.validate()
            }
            ToolButton {
                text: "\u2715"
                Accessible.name: qsTr("Delete answer")
                ToolTip.visible: hovered
                ToolTip.text: Accessible.name
                onClicked: card.controller.deleteAnswer()
            }
        }
    }
}
