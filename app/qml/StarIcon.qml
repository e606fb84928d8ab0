import QtQuick
import QtQuick.Controls.Material

// A star for the points still to gain: 2 empty, 1 half, 0 full.
Canvas {
    id: star

    property int points: 2
    property color color: Material.color(Material.Amber)

    implicitWidth: 24
    implicitHeight: 24
    onPointsChanged: requestPaint()
    onColorChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        const cx = width / 2, cy = height / 2;
        const outer = Math.min(width, height) * 0.45, inner = outer * 0.45;
        ctx.reset();
        ctx.beginPath();
        for (let i = 0; i < 10; ++i) {
            const r = i % 2 === 0 ? outer : inner;
            const a = -Math.PI / 2 + i * Math.PI / 5;
            ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a));
        }
        ctx.closePath();
        ctx.lineWidth = 1.5;
        ctx.strokeStyle = color;
        ctx.fillStyle = color;
        if (points === 0) {
            ctx.fill();
        } else if (points === 1) {
            ctx.save();
            ctx.clip();
            ctx.fillRect(0, 0, cx, height);
            ctx.restore();
        }
        ctx.stroke();
    }
}
