import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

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
        name: "InteractiveTalkWidget"
        when: windowShown

        // Every visible control with this accessible name, depth first.
        function allNamed(item, name, found) {
            found = found || [];
            if (item.visible && item.Accessible && item.Accessible.name === name)
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                allNamed(item.children[i], name, found);
            return found;
        }
        // Every visible control whose accessible name starts with `prefix`: a card's buttons say which card.
        function allNamedFor(item, prefix, found) {
            found = found || [];
            if (item.visible && item.Accessible && String(item.Accessible.name).startsWith(prefix))
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                allNamedFor(item.children[i], prefix, found);
            return found;
        }
        function named(name) {
            const found = allNamed(screen, name);
            verify(found.length > 0, "no control named " + name);
            return found[0];
        }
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
        function busyLayer() { return findNamed(screen, "busyLayer"); }
        function reach(sentence) {
            tryVerify(function() { return student.lastSaid() === sentence; }, 5000, "never said " + sentence);
            student.finishSpeaking();
            tryVerify(function() { return student.listening(); }, 5000);
        }

        // Visible texts and placeholders that read `text`, depth first; a placeholder shows while its box is empty.
        function allShowing(item, text, found) {
            found = found || [];
            if (item.visible && (item.text === text || item.placeholderText === text))
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                allShowing(item.children[i], text, found);
            return found;
        }

        // A window left short, for instance by a notice above the screens.
        function test_cards_that_do_not_fit_show_a_scroll_bar() {
            tryVerify(function() { return !busyLayer().visible; }, 5000);
            const list = findNamed(screen, "answerList");
            const exit = findNamed(screen, "exitButton");
            root.height = 260;
            try {
                tryVerify(function() { return list.contentHeight > list.height; }, 1000, "the cards overflow");
                const bar = list.ScrollBar.vertical;
                verify(bar, "the answer list has a scroll bar");
                tryVerify(function() { return bar.visible && bar.policy === ScrollBar.AlwaysOn; }, 1000);
                verify(list.mapToItem(screen, 0, list.height).y <= exit.mapToItem(screen, 0, 0).y,
                       "the list ends above the Exit button");
            } finally {
                root.height = 700;
            }
            tryVerify(function() { return list.contentHeight <= list.height; }, 1000);
            verify(list.ScrollBar.vertical.policy !== ScrollBar.AlwaysOn, "no bar while every card fits");
        }

        function test_the_recognised_text_box_is_captioned_once() {
            tryVerify(function() { return !busyLayer().visible; }, 5000);
            compare(allShowing(screen, "You say:").length, 1);
            verify(named("You say:") instanceof TextArea, "the box keeps its accessible name");
        }

        // Runs after test_a_lesson_question_on_screen, which ends the lesson: the lessons are offered again.
        function test_a_near_miss_shows_under_the_box_until_the_next_recognition() {
            const invitation = "Great! What do you want to talk about?";
            tryVerify(function() { return student.lastSaid() === invitation; }, 5000, "the lessons offered");
            reach(invitation);
            const nearMiss = findNamed(screen, "nearMiss");
            verify(!nearMiss.visible, "nothing before a near miss");

            student.say("Animal");
            compare(named("You say:").text, "animal");
            verify(nearMiss.visible);
            compare(nearMiss.Accessible.name, "Almost: Animals — you said Animal; different: Animals (you said Animal)");
            const box = named("You say:");
            tryVerify(function() {
                return nearMiss.height > 0 && nearMiss.mapToItem(screen, 0, 0).y >= box.mapToItem(screen, 0, box.height).y;
            }, 1000, "under the box once laid out");
            compare(allShowing(nearMiss, "Almost:").length, 1);
            compare(allShowing(nearMiss, "— you said Animal").length, 1);
            const marked = allShowing(nearMiss, "Animals")[0];
            const plain = allShowing(nearMiss, "Almost:")[0];
            verify(marked.font.bold && !plain.font.bold, "the different word stands out");
            verify(!Qt.colorEqual(marked.color, plain.color), "and has its own colour");
            verify(named("Select this answer: Animals").enabled, "nothing accepted");

            student.say("hello");
            verify(!nearMiss.visible, "the next recognition takes it away");
            student.say("Animal");
            verify(nearMiss.visible);
            student.say("animals");
            verify(!nearMiss.visible, "an accepted answer shows none");
            reach("Do you like cats?");
        }

        function test_a_lesson_question_on_screen() {
            tryVerify(function() { return !busyLayer().visible; }, 5000);
            compare(named("Good morning.").Accessible.role, Accessible.StaticText);
            verify(named("Settings").enabled);
            verify(named("Exit").enabled);
            reach("Good morning.");
            verify(named("Repeat question").enabled);
            verify(named("Select this answer: Good morning.").enabled);

            student.say("Good Morning");
            compare(named("You say:").text, "good morning");
            verify(!named("Select this answer: Good morning.").enabled); // highlighted
            reach("How are you?");
            student.say("thank you im good");
            reach("Great! What do you want to talk about?");
            compare(named("Progress 0%").visible, true);
            student.say("animals");
            reach("Do you like cats?");

            // Hidden answers: translations with "Show answer" and a star.
            compare(allNamedFor(screen, "Show answer: ").length, 2);
            compare(allNamed(screen, "Read the answer or just say it!").length, 2);
            const shown = allNamedFor(screen, "Show answer: ")[0];
            const known = shown.Accessible.name.slice("Show answer: ".length);
            mouseClick(shown);
            compare(allNamedFor(screen, "Show answer: ").length, 1);
            const say = allNamedFor(screen, "Say the answer: ")[0];
            verify(say.enabled);
            verify(say.Accessible.name.length > "Say the answer: ".length, "the button says which answer");
            verify(known.length > 0, "the hidden card's button names its translation");
            mouseClick(allNamedFor(screen, "Select this answer: ")[0]);
            tryVerify(function() { return !allNamedFor(screen, "Say the answer: ")[0].enabled; }, 1000);
        }
    }
}
