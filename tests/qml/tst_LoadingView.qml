import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: window
    width: 640
    height: 480

    Component {
        id: viewComponent
        LoadingView {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LoadingView"
        when: windowShown

        function test_aRunningIndicatorInTheCentre() {
            const view = createTemporaryObject(viewComponent, window);
            verify(view, "the view loads");
            const indicator = view.children[0];
            verify(indicator instanceof BusyIndicator);
            verify(indicator.running);
            compare(indicator.x + indicator.width / 2, view.width / 2);
            compare(indicator.y + indicator.height / 2, view.height / 2);
            compare(view.Accessible.name, "Loading");
        }
    }
}
