import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: window
    width: 1280
    height: 720

    Component {
        id: screenComponent
        ModeSelectionWidget {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ModeSelectionWidget"
        when: windowShown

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

        function texts(item, found) {
            if (item.visible && item instanceof Label)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                texts(item.children[i], found);
            return found;
        }

        function makeScreen(stored, locale) {
            const controller = shellProbe.makeModeSelection(stored, locale);
            const screen = createTemporaryObject(screenComponent, window, {controller: controller});
            verify(screen, "the screen loads");
            return screen;
        }

        function test_showsTheLanguagesAndTheVersion_data() {
            return [
                {tag: "first start in Germany", stored: {}, locale: "de_DE", known: "German", learning: "English"},
                {tag: "first start in France", stored: {}, locale: "fr_FR", known: "Polish", learning: "English"},
                {tag: "stored choices", stored: {learningLang: "pt", knownLang: "es"}, locale: "de_DE",
                 known: "Spanish", learning: "Portuguese"},
            ];
        }

        function test_showsTheLanguagesAndTheVersion(data) {
            const screen = makeScreen(data.stored, data.locale);
            compare(texts(screen, []), ["Orvalo", "0.5.14", "Known lang", "Learning lang",
                                        "Phrases due for review today: 0"]);
            compare(findNamed(screen, "knownLangBox").displayText, data.known);
            compare(findNamed(screen, "learningLangBox").displayText, data.learning);
            compare(findNamed(screen, "knownLangBox").count, 5);
            const buttons = ["studentModeButton", "teacherModeButton", "progressButton", "profileButton"];
            const labels = ["Student mode", "Teacher mode", "Progress", "Profile"];
            for (let i = 0; i < buttons.length; ++i) {
                const button = findNamed(screen, buttons[i]);
                compare(button.text, labels[i]);
                compare(button.Accessible.name, labels[i]);
                verify(button.enabled);
            }
        }

        function test_controlsAreCentredAndInOrder() {
            const screen = makeScreen({}, "de_DE");
            const names = ["versionText", "knownLangBox", "learningLangBox", "studentModeButton",
                           "teacherModeButton", "progressButton", "profileButton"];
            let lastY = -1;
            for (let i = 0; i < names.length; ++i) {
                const item = findNamed(screen, names[i]);
                const place = item.mapToItem(screen, 0, 0);
                verify(place.y > lastY, names[i] + " is below the one before");
                lastY = place.y;
            }
            const student = findNamed(screen, "studentModeButton");
            const centre = student.mapToItem(screen, student.width / 2, 0).x;
            fuzzyCompare(centre, screen.width / 2, 1);
        }

        function test_choosingALanguageStoresAndShowsIt() {
            const screen = makeScreen({}, "de_DE");
            const learning = findNamed(screen, "learningLangBox");
            learning.forceActiveFocus();
            keyClick(Qt.Key_Down);
            compare(screen.controller.learningLang, "es");
            compare(learning.displayText, "Spanish");
            const known = findNamed(screen, "knownLangBox");
            known.forceActiveFocus();
            keyClick(Qt.Key_Up);
            compare(screen.controller.knownLang, "es");
            compare(known.displayText, "Spanish");
        }

        function test_oneLanguageOnBothSidesClosesTheModesAndSaysWhy() {
            const screen = makeScreen({learningLang: "de", knownLang: "de"}, "en_US");
            const problem = findNamed(screen, "languageProblem");
            verify(problem.visible);
            compare(problem.text,
                    "The known and the learning language are the same: choose another language to learn.");
            verify(!findNamed(screen, "studentModeButton").enabled);
            verify(!findNamed(screen, "teacherModeButton").enabled);
            verify(!findNamed(screen, "progressButton").enabled);
            verify(findNamed(screen, "profileButton").enabled);
            mouseClick(findNamed(screen, "studentModeButton"));
            compare(shellProbe.opened, []);

            screen.controller.chooseKnownLang(4);
            verify(!problem.visible);
            verify(findNamed(screen, "studentModeButton").enabled);
            mouseClick(findNamed(screen, "studentModeButton"));
            compare(shellProbe.opened, ["student de pl"]);
        }

        function test_buttonsOpenTheirScreens() {
            const screen = makeScreen({learningLang: "de", knownLang: "pl"}, "en_US");
            mouseClick(findNamed(screen, "studentModeButton"));
            mouseClick(findNamed(screen, "teacherModeButton"));
            mouseClick(findNamed(screen, "progressButton"));
            mouseClick(findNamed(screen, "profileButton"));
            compare(shellProbe.opened, ["student de pl", "teacher de pl", "progress de pl", "profile"]);
        }
    }
}
