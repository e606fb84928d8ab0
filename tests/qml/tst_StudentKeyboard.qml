import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

// Student mode by keyboard: the answer cards are one Tab stop, Up and Down move
// between them, A shows the focused card's answer, S says it, Enter selects it,
// and the focus stays on a card while the cards are drawn anew.
Item {
    id: root
    width: 1000
    height: 700

    InteractiveTalkWidget {
        id: screen
        anchors.fill: parent
        controller: student.makeScreen()
        Component.onCompleted: screens.show(screen)
    }

    TestCase {
        name: "StudentKeyboard"
        when: windowShown

        function findNamed(item, objectName) {
            if (item.objectName === objectName)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findNamed(item.children[i], objectName);
                if (found)
                    return found;
            }
            return null;
        }
        function reach(sentence) {
            tryVerify(() => student.lastSaid() === sentence, 5000, "never said " + sentence);
            student.finishSpeaking();
            tryVerify(() => student.listening(), 5000);
        }
        // The card that has the keyboard focus, by what it says to a screen reader.
        function focusedCard() {
            const focused = root.Window.activeFocusItem;
            verify(focused !== null, "something has the focus");
            compare(focused.Accessible.role, Accessible.ListItem, "a card has the focus");
            return focused.Accessible.name;
        }
        function cardNames() {
            const list = findNamed(screen, "answerList");
            const names = [];
            for (let i = 0; i < list.count; ++i)
                names.push(list.itemAtIndex(i).Accessible.name);
            return names;
        }

        function test_one_lesson_answered_with_keys_only() {
            const list = findNamed(screen, "answerList");
            tryVerify(() => !findNamed(screen, "busyLayer").visible, 5000);
            screen.forceActiveFocus(Qt.TabFocusReason); // as the screen stack does when it shows a screen
            verify(list.activeFocus, "the screen starts on its answers");
            reach("Good morning.");
            compare(focusedCard(), "Good morning.");

            keyClick(Qt.Key_Return);
            reach("How are you?");
            compare(focusedCard(), cardNames()[0], "the next question starts at its first card");
            student.say("thank you im good");
            reach("Great! What do you want to talk about?");
            student.say("animals");
            reach("Do you like cats?");

            // Hidden answers read their translation, in the order the screen shuffled them.
            const hidden = cardNames();
            compare(hidden.slice().sort(), ["nie", "tak"]);
            const answerOf = {"tak": "yes", "nie": "no"};
            keyClick(Qt.Key_Down);
            compare(focusedCard(), hidden[1]);
            keyClick(Qt.Key_A);
            const shown = answerOf[hidden[1]];
            tryVerify(() => cardNames()[1] === shown, 1000, "A shows the focused card's answer");
            compare(focusedCard(), shown, "the card keeps the focus once its answer shows");
            compare(cardNames()[0], hidden[0], "the other card stays hidden");

            keyClick(Qt.Key_S);
            tryVerify(() => student.lastSaid() === shown, 1000, "S says the focused card's answer");
            student.finishSpeaking();
            tryVerify(() => student.listening(), 5000);
            compare(focusedCard(), shown);
        }

        function test_tooltips_tell_the_keys_data() {
            return [
                {tag: "show", prefix: "Show answer: ", tip: "Show answer (A)"},
                {tag: "say", prefix: "Say the answer: ", tip: "Say the answer (S)"},
                {tag: "select", prefix: "Select this answer: ", tip: "Select this answer (Enter)"},
                {tag: "repeat", prefix: "Repeat question", tip: "Repeat question (Ctrl+R)"},
            ];
        }
        function test_tooltips_tell_the_keys(data) {
            function withPrefix(item) {
                if (String(item.Accessible.name).startsWith(data.prefix))
                    return item;
                for (let i = 0; i < item.children.length; ++i) {
                    const found = withPrefix(item.children[i]);
                    if (found)
                        return found;
                }
                return null;
            }
            tryVerify(() => withPrefix(screen) !== null, 5000, "a button named " + data.prefix);
            compare(withPrefix(screen).ToolTip.text, data.tip);
        }
    }
}
