import QtQuick
import QtQuick.Controls

Page {
    Label {
        anchors.centerIn: parent
        text: "Orvalo"
    }
}
