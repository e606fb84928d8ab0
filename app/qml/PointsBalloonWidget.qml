import QtQuick
import Orvalo

// The reward picture: grows from a tenth to half of the area in 2 s through the
// run's curve while it sways 50 px each way along the run's axis.
Item {
    id: balloon

    required property PointsBalloonWidgetController controller
    property real grow: 0.1
    property real wiggle: -50

    // A 2-second clock running forward and back for ever; paused while nothing
    // is shown, since a running animation makes the window redraw every frame.
    SequentialAnimation on wiggle {
        objectName: "wiggleClock"
        loops: Animation.Infinite
        running: true
        paused: !balloon.controller.shown
        NumberAnimation { from: -50; to: 50; duration: 2000; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 50; to: -50; duration: 2000; easing.type: Easing.InOutCubic }
    }

    NumberAnimation {
        id: growth
        target: balloon
        property: "grow"
        from: 0.1
        to: 0.5
        duration: 2000
        easing.type: balloon.controller.curve
    }

    Connections {
        target: balloon.controller
        function onRunStarted() {
            growth.stop();
            growth.easing.type = balloon.controller.curve;
            growth.start();
        }
        function onShownChanged() {
            if (!balloon.controller.shown)
                growth.stop();
        }
    }

    Image {
        objectName: "balloonImage"
        visible: balloon.controller.shown && balloon.controller.imagePath !== ""
        source: balloon.controller.imageSource
        // Decoded off the UI thread: a picture seen for the first time took
        // tens of milliseconds, a visible hitch as the balloon starts.
        asynchronous: true
        fillMode: Image.PreserveAspectFit
        width: balloon.width * balloon.grow
        height: balloon.height * balloon.grow
        x: (balloon.width - width) / 2 + (balloon.controller.horizontal ? balloon.wiggle : 0)
        y: (balloon.height - height) / 2 + (balloon.controller.horizontal ? 0 : balloon.wiggle)
        Accessible.role: Accessible.Graphic
        Accessible.name: "Well done"
    }
}
