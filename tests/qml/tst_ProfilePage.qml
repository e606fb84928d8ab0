import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: window
    width: 1280
    height: 720

    Component {
        id: pageComponent
        ProfilePage {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ProfilePage"
        when: windowShown

        function visibleTexts(item, found) {
            if (!item.visible)
                return found;
            if (item instanceof Label || item instanceof Button)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                visibleTexts(item.children[i], found);
            return found;
        }

        function test_beforeTheStatusIsRead() {
            const page = createTemporaryObject(pageComponent, window, {controller: shellProbe.makeProfile(false)});
            compare(visibleTexts(page, []), ["Profile", "NOT SIGNED IN", "username: ", "userid: ", "Change password",
                                             "Delete account", "Sign out", "Clear local data", "Upgrade account",
                                             "Progress", "Back"]);
        }

        function test_showsTheSignedInUser() {
            const page = createTemporaryObject(pageComponent, window, {controller: shellProbe.makeProfile(true)});
            tryCompare(page.controller, "signedIn", true);
            compare(visibleTexts(page, []), ["Profile", "SIGNED IN", "username: sub-1", "userid: sub-1",
                                             "email: ada@example.com", "Change password", "Delete account",
                                             "Sign out", "Clear local data", "Upgrade account", "Progress",
                                             "Back"]);
        }

        function test_buttonsForwardToTheController() {
            const page = createTemporaryObject(pageComponent, window, {controller: shellProbe.makeProfile(true)});
            const buttons = [];
            (function collect(item) {
                if (item instanceof Button)
                    buttons.push(item);
                for (let i = 0; i < item.children.length; ++i)
                    collect(item.children[i]);
            })(page);
            mouseClick(buttons.find(button => button.text === "Change password"));
            mouseClick(buttons.find(button => button.text === "Upgrade account"));
            mouseClick(buttons.find(button => button.text === "Progress"));
            compare(shellProbe.opened, ["change password", "upgrade", "progress"]);
        }
    }
}
