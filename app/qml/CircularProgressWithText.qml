import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A percentage as a ring with the number in its middle.
Item {
    id: ring

    property real value: 0
    property real size: 30
    readonly property string label: Math.round(value * 100) + "%"

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    Canvas {
        id: canvas
        anchors.fill: parent
        property real value: ring.value
        onValueChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            const line = 4;
            const radius = (Math.min(width, height) - line) / 2;
            ctx.reset();
            ctx.lineWidth = line;
            ctx.strokeStyle = Material.color(Material.Grey, Material.Shade300);
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, radius, 0, 2 * Math.PI, false);
            ctx.stroke();
            ctx.strokeStyle = Material.color(Material.LightBlue, Material.ShadeA200);
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * value, false);
            ctx.stroke();
        }
    }
    Label {
        objectName: "percentLabel"
        anchors.centerIn: parent
        text: ring.label
        font.bold: true
        font.pointSize: 18
    }
}
