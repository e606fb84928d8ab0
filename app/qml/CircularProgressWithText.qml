import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A percentage as a ring with the number in its middle.
Item {
    id: ring

    property real value: 0
    property real size: 30
    readonly property real lineWidth: Math.max(2, size / 12)
    readonly property string label: Math.round(value * 100) + "%"

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    Canvas {
        id: canvas
        anchors.fill: parent
        property real value: ring.value
        property real lineWidth: ring.lineWidth
        onValueChanged: requestPaint()
        onLineWidthChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            const radius = (Math.min(width, height) - lineWidth) / 2;
            ctx.reset();
            ctx.lineWidth = lineWidth;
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
    // The square inscribed in the ring's inside: text fitted into it stays
    // within the ring at every percentage, "100%" included.
    Label {
        objectName: "percentLabel"
        anchors.centerIn: parent
        width: (Math.min(ring.width, ring.height) - 2 * ring.lineWidth) / Math.SQRT2
        height: width
        text: ring.label
        font.bold: true
        font.pixelSize: Math.max(1, height)
        fontSizeMode: Text.Fit
        minimumPixelSize: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
