import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 800
    height: 500

    Component {
        id: selectorView
        LessonSelectorWidget {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LessonSelectorWidget"
        when: windowShown

        function named(item, name) {
            if (item.Accessible && item.Accessible.name === name && item.visible)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = named(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function labels(item, found) {
            if (item instanceof Label && item.visible)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                labels(item.children[i], found);
            return found;
        }

        function open(lessonCount, canCreate) {
            const controller = teacher.makeSelector(lessonCount, canCreate);
            const view = createTemporaryObject(selectorView, screen, {controller: controller});
            verify(view);
            screens.show(view);
            tryCompare(controller.lessons, "length", lessonCount);
            waitForRendering(view);
            return view;
        }

        function test_showsTitleAndDescriptionOfEveryLessonAndTheFourButtons() {
            const view = open(2, true);
            const texts = labels(view, []);
            verify(texts.includes("Lesson 1"), texts.join("; "));
            verify(texts.includes("Description 2"), texts.join("; "));
            for (const name of ["Add", "Generate with AI", "Refresh", "Back", "Edit Lesson 1", "Delete Lesson 2"])
                verify(named(view, name), name);
        }

        function test_rowButtonsReachTheirLesson() {
            const view = open(2, true);
            mouseClick(named(view, "Edit Lesson 2"));
            verify(teacher.calls().includes("editor Lesson 2"), teacher.calls().join("; "));
            mouseClick(named(view, "Delete Lesson 1"));
            tryVerify(() => teacher.calls().includes("delete id-1"), 1000, teacher.calls().join("; "));
            verify(teacher.calls().includes(
                "confirm Delete Lesson: Are you sure you want to delete this lesson (Lesson 1)?"));
        }

        function test_addWithoutAllowanceOpensTheUpgradeScreen() {
            const view = open(0, false);
            mouseClick(named(view, "Add"));
            verify(teacher.calls().includes("upgrade"), teacher.calls().join("; "));
            verify(named(view, "Refresh"), "the button row stays without lessons");
        }
    }
}
