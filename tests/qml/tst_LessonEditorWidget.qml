import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 1000
    // Tall enough for a whole question card in the Material style: a click needs its button on screen.
    height: 1400

    Component {
        id: editorView
        LessonEditorWidget {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LessonEditorWidget"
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

        function allNamed(item, name, found) {
            if (item.Accessible && item.Accessible.name === name && item.visible)
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                allNamed(item.children[i], name, found);
            return found;
        }

        function open() {
            const controller = teacher.makeEditor();
            const view = createTemporaryObject(editorView, screen, {controller: controller});
            verify(view);
            screens.show(view);
            waitForRendering(view);
            return view;
        }

        function test_everyControlHasItsName() {
            const view = open();
            for (const name of ["Add question", "Save", "Back", "Settings", "Title", "Description",
                                "recognized speech:", "Ask (Learning Lang)", "Ask (Known Lang)",
                                "Say question and listen to answer", "Delete question and its answers",
                                "Answer (Learning Lang) 1", "Answer (Learning Lang) 2", "Answer (Known Lang)",
                                "Add answer variant", "Delete answer variant", "Say answer", "Validate answer",
                                "Delete answer", "Add Answer"])
                verify(named(view, name), name);
        }

        function test_typingReachesTheControllerAndFindingsFollow() {
            const view = open();
            const finding = "Finding: empty description";
            verify(named(view, finding) === null, "nothing typed yet");
            const description = named(view, "Description");
            description.forceActiveFocus();
            keyClick(Qt.Key_A);
            compare(view.controller.fields.description, "a");
            keyClick(Qt.Key_Backspace);
            tryVerify(() => named(view, finding) !== null);
            keyClick(Qt.Key_A);
            tryVerify(() => named(view, finding) === null);

            const title = named(view, "Title");
            title.forceActiveFocus();
            keyClick(Qt.Key_End);
            keyClick(Qt.Key_S);
            compare(view.controller.fields.title, "Greetingss");
        }

        // Qt 6.4's Material fields have no floating label: the name stays above a filled field.
        function test_aFilledFieldKeepsItsVisibleName() {
            const view = open();
            named(view, "Description").forceActiveFocus();
            keyClick(Qt.Key_A);
            for (const name of ["Title", "Description", "Ask (Learning Lang)", "Ask (Known Lang)",
                                "Answer (Learning Lang) 1", "Answer (Known Lang)"]) {
                const field = named(view, name);
                verify(field.text.length > 0, name);
                const caption = field.parent.children[0];
                verify(caption instanceof Label, name);
                compare(caption.text, name);
                verify(caption.visible && caption.opacity > 0.5, name);
                verify(caption.mapToItem(field, 0, caption.height).y <= 0, name + " above its field");
            }
        }

        function test_cardsGrowAndShrinkWithTheirButtons() {
            const view = open();
            mouseClick(named(view, "Add answer variant"));
            compare(allNamed(view, "Delete answer variant", []).length, 2);
            mouseClick(named(view, "Add Answer"));
            tryCompare(view.controller.cards.questions[0].answers, "length", 3);
            mouseClick(named(view, "Add question"));
            tryCompare(view.controller.cards.questions, "length", 2);
            mouseClick(named(view, "Save"));
            tryVerify(() => teacher.calls().includes("update id-1 v1"), 1000, teacher.calls().join("; "));
        }

        // The button pressed goes away with the variants drawn anew: the focus goes to a field, not nowhere.
        function test_variantButtonsLeaveTheFocusOnAVariant_data() {
            return [
                {tag: "add", button: "Add answer variant", variants: 3, field: "Answer (Learning Lang) 3"},
                {tag: "delete", button: "Delete answer variant", variants: 1, field: "Answer (Learning Lang) 1"},
            ];
        }
        function test_variantButtonsLeaveTheFocusOnAVariant(data) {
            const view = open();
            const button = named(view, data.button);
            button.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryVerify(() => view.controller.cards.questions[0].answers[0].variants.length === data.variants);
            const focused = screen.Window.activeFocusItem;
            verify(focused !== null, "something has the focus");
            compare(focused.Accessible.name, data.field);
        }

        function test_theValidateButtonSaysWhatItDoes() {
            const view = open();
            const validate = named(view, "Validate answer");
            tryVerify(() => validate.enabled);
            verify(validate.Accessible.description.indexOf("espeak-ng synthesises it") >= 0,
                   validate.Accessible.description);
        }
    }
}
