import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The speech settings dialog; every change goes straight to the controller.
Dialog {
    id: dialog

    required property MouthAndEarsConfigWidgetController controller

    modal: true
    focus: true
    title: "Speech settings"
    anchors.centerIn: Overlay.overlay
    width: Math.min(360, Overlay.overlay ? Overlay.overlay.width - 32 : 360)
    padding: 20

    onClosed: controller.finish()
    onOpened: speedSlider.forceActiveFocus(Qt.TabFocusReason)

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            text: "Speech synthesis speed"
        }
        Slider {
            id: speedSlider
            objectName: "speedSlider"
            Layout.fillWidth: true
            from: dialog.controller.minSpeed
            to: dialog.controller.maxSpeed
            stepSize: dialog.controller.speedStepSize
            snapMode: Slider.SnapAlways
            value: dialog.controller.speed
            onMoved: dialog.controller.moveSlider(value)
            Accessible.name: "Speech synthesis speed"
            // The accessibility value interface reads these names, not from and to.
            readonly property real minimumValue: from
            readonly property real maximumValue: to
            Accessible.description: dialog.controller.speedText

            ToolTip {
                objectName: "speedLabel"
                parent: speedSlider.handle
                visible: speedSlider.pressed
                text: dialog.controller.speedText
            }
        }
        Label {
            text: "Speech synthesis voice"
        }
        FocusingComboBox {
            objectName: "voiceBox"
            Layout.fillWidth: true
            model: dialog.controller.voiceNames
            currentIndex: dialog.controller.voiceIndex
            displayText: dialog.controller.voiceText
            Accessible.name: "Speech synthesis voice"
            Accessible.description: displayText
            onActivated: index => dialog.controller.chooseVoice(index)
        }
        Label {
            visible: dialog.controller.hasVariants
            text: "Voice variant"
        }
        FocusingComboBox {
            objectName: "variantBox"
            Layout.fillWidth: true
            visible: dialog.controller.hasVariants
            model: dialog.controller.variantNames
            currentIndex: dialog.controller.variantIndex
            Accessible.name: "Voice variant"
            onActivated: index => dialog.controller.chooseVariant(index)
        }
        Switch {
            objectName: "listenOnlyWhileISpeakSwitch"
            Layout.fillWidth: true
            text: "Listen only while I speak"
            Accessible.name: text
            checked: dialog.controller.listenOnlyWhileISpeak
            onToggled: dialog.controller.chooseListenOnlyWhileISpeak(checked)
        }
        Button {
            objectName: "closeButton"
            Layout.alignment: Qt.AlignRight
            text: "Close"
            onClicked: dialog.close()
        }
    }
}
