import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The frame of a plot over the last days: a value axis on the left with its unit,
// gridlines at each step, and a date under every seventh day. What is plotted is
// parented to plotArea, where x runs over the days and y up from zero to axisMax.
Item {
    id: axes

    property int axisMax: 4
    property int steps: 4
    property string unit
    // One entry per day, oldest first, each with a "label".
    property var days: []
    property alias plotArea: area
    readonly property real dayWidth: days.length > 0 ? area.width / days.length : area.width

    function yOf(value) {
        return area.height - area.height * Math.min(value, axisMax) / axisMax;
    }

    Label {
        id: unitLabel
        objectName: "axisUnit"
        text: axes.unit
        color: axes.Material.secondaryTextColor
        font.pixelSize: 12
    }

    Item {
        id: area
        anchors {
            left: parent.left
            right: parent.right
            top: unitLabel.bottom
            bottom: parent.bottom
            leftMargin: 40
            topMargin: 8
            bottomMargin: 22
        }

        Repeater {
            model: axes.steps + 1
            delegate: Item {
                required property int index
                readonly property int value: axes.axisMax * index / axes.steps
                y: axes.yOf(value)
                width: area.width

                Rectangle {
                    width: parent.width
                    height: 1
                    color: axes.Material.dividerColor
                }
                Label {
                    objectName: "axisValue"
                    anchors.right: parent.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.top
                    text: parent.value
                    color: axes.Material.secondaryTextColor
                    font.pixelSize: 12
                }
            }
        }

        Repeater {
            model: axes.days
            delegate: Label {
                required property var modelData
                required property int index
                // Every seventh day back from today, so today is always named.
                visible: (axes.days.length - 1 - index) % 7 === 0
                x: axes.dayWidth * (index + 0.5) - width / 2
                y: area.height + 4
                text: modelData.label
                color: axes.Material.secondaryTextColor
                font.pixelSize: 12
            }
        }
    }
}
