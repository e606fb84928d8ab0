import QtQuick
import QtQuick.Controls

// The main frame's stack of screens, driven by Navigator. A screen is a view
// of this module with a required property "controller".
StackView {
    function pushScreen(url, controller) {
        return push(url, {"controller": controller});
    }

    function replaceScreen(url, controller) {
        return replace(url, {"controller": controller});
    }

    function popScreen() {
        pop();
    }
}
