import QtQuick
import QtTest
import Orvalo

Item {
    id: root
    width: 600
    height: 400

    PointsBalloonWidget {
        id: balloon
        anchors.fill: parent
        controller: student.makeBalloon()
    }

    TestCase {
        name: "PointsBalloonWidget"
        when: windowShown

        function image() {
            for (let i = 0; i < balloon.children.length; ++i)
                if (balloon.children[i].objectName === "balloonImage")
                    return balloon.children[i];
            return null;
        }

        function test_a_run_grows_from_a_tenth_to_half_and_stop_hides_it() {
            compare(image().visible, false);
            balloon.controller.start();
            compare(image().visible, true);
            verify(image().width < root.width * 0.2);
            // Centred, shifted sideways by the wiggle only.
            compare(image().y, (root.height - image().height) / 2);
            verify(Math.abs(image().x - (root.width - image().width) / 2) <= 50);
            tryVerify(function() { return Math.abs(image().width - root.width * 0.5) < 1; }, 3000);
            verify(Math.abs(image().height - root.height * 0.5) < 1);
            balloon.controller.stop();
            compare(image().visible, false);
        }

        function test_the_wiggle_sways_fifty_pixels_each_way_while_shown() {
            balloon.controller.start();
            let low = 0, high = 0;
            for (let i = 0; i < 41; ++i) { // one whole cycle
                wait(100);
                low = Math.min(low, balloon.wiggle);
                high = Math.max(high, balloon.wiggle);
            }
            balloon.controller.stop();
            verify(low < -45 && low >= -50, "low " + low);
            verify(high > 45 && high <= 50, "high " + high);
        }

        function test_the_wiggle_waits_while_nothing_is_shown() {
            const before = balloon.wiggle;
            wait(300);
            compare(balloon.wiggle, before);
            balloon.controller.start();
            tryVerify(function() { return balloon.wiggle !== before; }, 500);
            balloon.controller.stop();
        }
    }
}
