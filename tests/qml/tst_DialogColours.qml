import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Orvalo

// Every dialog in the app's colours: a popup does not take the Material
// settings of the item it opens over, so the views under it cannot lend them.
Item {
    id: root
    width: 800
    height: 600

    Component {
        id: confirmationDialog
        ConfirmationDialog {}
    }
    Component {
        id: errorDialog
        ErrorDialog {}
    }
    Component {
        id: modelDownloadDialog
        ModelDownloadDialog {}
    }
    Component {
        id: speechSettingsDialog
        MouthAndEarsConfigWidget {}
    }

    TestCase {
        name: "DialogColours"
        when: windowShown

        // The blue-grey the app's colour scheme is seeded by, in the light and the dark theme.
        function appAccent(theme) { return theme === Material.Dark ? "#b0bec5" : "#607d8b"; }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function test_dialogsUseTheAppColours_data() {
            return [
                {tag: "confirmation", component: confirmationDialog, button: "yesButton",
                 controller: () => shellProbe.makeDialogController()},
                {tag: "error", component: errorDialog, button: "closeButton",
                 controller: () => shellProbe.makeDialogController()},
                {tag: "model download", component: modelDownloadDialog, button: "downloadButton",
                 controller: () => shellProbe.makeModelDownloadOffer()},
                {tag: "speech settings", component: speechSettingsDialog, button: "closeButton",
                 controller: () => probe.makeController(["Amélie"], 0, 0.4)},
            ];
        }

        function test_dialogsUseTheAppColours(data) {
            const dialog = createTemporaryObject(data.component, root, {controller: data.controller()});
            verify(dialog, "the dialog loads");
            dialog.open();
            tryCompare(dialog, "opened", true);
            const button = findNamed(dialog.contentItem.parent, data.button);
            verify(button, "no " + data.button);
            const expected = appAccent(button.Material.theme);
            verify(Qt.colorEqual(button.Material.accent, expected), "accent " + button.Material.accent);
            verify(Qt.colorEqual(button.Material.primary, "#607d8b"), "primary " + button.Material.primary);
            dialog.close();
        }
    }
}
