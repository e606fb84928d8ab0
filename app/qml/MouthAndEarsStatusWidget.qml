import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// Speech status: icon, caption and input level bar, all from the controller.
Item {
    id: widget

    required property MouthAndEarsStatusWidgetController controller

    implicitWidth: 96
    implicitHeight: 72
    width: implicitWidth
    height: implicitHeight

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 4

        Canvas {
            id: icon
            objectName: "statusIcon"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28

            property string kind: widget.controller.iconKind
            property color color: widget.controller.iconColor
            onKindChanged: requestPaint()
            onColorChanged: requestPaint()

            onPaint: {
                const ctx = getContext("2d");
                const s = width;
                ctx.reset();
                ctx.fillStyle = color;
                ctx.strokeStyle = color;
                ctx.lineWidth = s / 12;
                ctx.lineCap = "round";
                if (kind === "microphone") {
                    // capsule, cradle, stem
                    ctx.beginPath();
                    ctx.roundedRect(s * 0.36, s * 0.08, s * 0.28, s * 0.5, s * 0.14, s * 0.14);
                    ctx.fill();
                    ctx.beginPath();
                    ctx.arc(s / 2, s * 0.45, s * 0.24, 0, Math.PI, false);
                    ctx.stroke();
                    ctx.beginPath();
                    ctx.moveTo(s / 2, s * 0.69);
                    ctx.lineTo(s / 2, s * 0.88);
                    ctx.moveTo(s * 0.34, s * 0.9);
                    ctx.lineTo(s * 0.66, s * 0.9);
                    ctx.stroke();
                } else if (kind === "speaker") {
                    // box and cone, then two sound waves
                    ctx.beginPath();
                    ctx.moveTo(s * 0.1, s * 0.38);
                    ctx.lineTo(s * 0.26, s * 0.38);
                    ctx.lineTo(s * 0.48, s * 0.18);
                    ctx.lineTo(s * 0.48, s * 0.82);
                    ctx.lineTo(s * 0.26, s * 0.62);
                    ctx.lineTo(s * 0.1, s * 0.62);
                    ctx.closePath();
                    ctx.fill();
                    ctx.beginPath();
                    ctx.arc(s * 0.5, s / 2, s * 0.16, -Math.PI / 4, Math.PI / 4, false);
                    ctx.stroke();
                    ctx.beginPath();
                    ctx.arc(s * 0.5, s / 2, s * 0.32, -Math.PI / 4, Math.PI / 4, false);
                    ctx.stroke();
                } else {
                    // outlined circle around a square stop sign
                    ctx.beginPath();
                    ctx.arc(s / 2, s / 2, s * 0.42, 0, 2 * Math.PI, false);
                    ctx.stroke();
                    ctx.fillRect(s * 0.34, s * 0.34, s * 0.32, s * 0.32);
                }
            }
        }
        // Announced as it changes: a learner who cannot see it hears when to speak.
        AlertLabel {
            objectName: "statusCaption"
            Layout.alignment: Qt.AlignHCenter
            text: widget.controller.caption
        }
        Rectangle {
            objectName: "levelTrack"
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            radius: 3
            color: "#e0e0e0"

            Rectangle {
                objectName: "levelBar"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width * widget.controller.barFraction
                radius: parent.radius
                color: widget.controller.barColor
            }
        }
    }
}
