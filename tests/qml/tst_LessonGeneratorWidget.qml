import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 1000
    height: 700

    Component {
        id: formView
        LessonGeneratorWidget {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LessonGeneratorWidget"
        when: windowShown

        function named(item, name) {
            if (item.Accessible && item.Accessible.name === name && !item.Accessible.ignored && item.visible)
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

        function open(picturePath) {
            const controller = generatorProbe.makeForm(picturePath);
            const view = createTemporaryObject(formView, screen, {controller: controller});
            verify(view);
            screens.show(view);
            waitForRendering(view);
            return view;
        }

        readonly property var fieldNames: ["Topic, like sports, food, school, ...",
            "Vocabulary, like playing football, eating hamburger, ...",
            "Grammar, like past tense, can do, can't do, ...",
            "Idioms, like Under the weather, Piece of cake, ..."]

        function test_showsEveryControlOfTheForm() {
            const view = open("");
            verify(labels(view, []).includes("No image selected"));
            for (const name of fieldNames.concat(["Choose picture", "Number of questions",
                                                  "Number of answers for a question", "Generate!", "Back"]))
                verify(named(view, name), name);
        }

        function test_fieldsAndSlidersWriteTheRequest() {
            const view = open("");
            const controller = view.controller;
            named(view, fieldNames[0]).text = "Food";
            named(view, fieldNames[3]).text = "Piece of cake";
            compare(controller.topic, "Food");
            compare(controller.idioms, "Piece of cake");
            const questions = named(view, "Number of questions");
            questions.value = 8;
            questions.moved();
            compare(controller.numQuestions, 8);
        }

        function shownCaptions(item, found) {
            if (item instanceof Label && item.visible && item.opacity > 0)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                shownCaptions(item.children[i], found);
            return found;
        }

        function test_aFilledFieldKeepsItsNameInSight() {
            const view = open("");
            for (const name of fieldNames)
                verify(!shownCaptions(view, []).includes(name), "an empty field shows its name as placeholder: " + name);
            for (const name of fieldNames)
                named(view, name).text = "something";
            waitForRendering(view);
            const captions = shownCaptions(view, []);
            for (const name of fieldNames)
                verify(captions.includes(name), name + " in " + captions.join("; "));
        }

        function test_aChosenPictureIsShownAndFillsTheTopic() {
            const view = open(Qt.resolvedUrl("../fixtures/images/picture.png").toString().replace("file://", ""));
            mouseClick(named(view, "Choose picture"));
            tryVerify(() => named(view, "Selected picture") !== null);
            compare(named(view, fieldNames[0]).text, "Use lesson topic, vocabulary and grammar from the image.");
            verify(!labels(view, []).includes("No image selected"));
        }

        function test_generateRunsTheExchangeAndClosesTheForm() {
            const view = open("");
            named(view, fieldNames[0]).text = "At the market";
            mouseClick(named(view, "Generate!"));
            tryVerify(() => generatorProbe.calls().includes("closed"), 2000, generatorProbe.calls().join("; "));
            verify(generatorProbe.calls().includes("start job-1 At the market"), generatorProbe.calls().join("; "));
        }
    }
}
