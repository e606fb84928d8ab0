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

        function test_a_lesson_question_on_screen() {
            tryVerify(function() { return !busyLayer().visible; }, 5000);
            compare(named("Good morning.").Accessible.role, Accessible.StaticText);
            verify(named("Settings").enabled);
            verify(named("Exit").enabled);
            reach("Good morning.");
            verify(named("Repeat question").enabled);
            verify(named("Select this answer").enabled);

            student.say("Good Morning");
            compare(named("You say:").text, "good morning");
            verify(!named("Select this answer").enabled); // highlighted
            reach("How are you?");
            student.say("thank you im good");
            reach("Great! What do you want to talk about?");
            compare(named("Progress 0%").visible, true);
            student.say("animals");
            reach("Do you like cats?");

            // Hidden answers: translations with "Show answer" and a star.
            compare(allNamed(screen, "Show answer").length, 2);
            compare(allNamed(screen, "Read the answer or just say it!").length, 2);
            mouseClick(allNamed(screen, "Show answer")[0]);
            compare(allNamed(screen, "Show answer").length, 1);
            verify(named("Say the answer").enabled);
            mouseClick(named("Select this answer"));
            tryVerify(function() { return !named("Say the answer").enabled; }, 1000);
        }
    }
}
