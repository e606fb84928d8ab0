import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// What each colour of a plot stands for: entries of "name" and "color".
Flow {
    id: legend

    property var entries: []

    spacing: 16
    Accessible.role: Accessible.List
    Accessible.name: "Legend"

    Repeater {
        model: legend.entries
        delegate: Row {
            required property var modelData
            spacing: 6
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.name

            Rectangle {
                width: 12
                height: 12
                radius: 2
                anchors.verticalCenter: parent.verticalCenter
                color: modelData.color
            }
            Label {
                text: modelData.name
                font.pixelSize: 13
            }
        }
    }
}
