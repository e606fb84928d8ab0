import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// The placeholder shown while a screen waits: a busy indicator on the background.
Rectangle {
    color: Material.background
    Accessible.name: "Loading"

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: parent.visible
        Accessible.name: "Loading"
    }
}
