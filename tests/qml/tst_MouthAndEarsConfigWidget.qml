import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 640
    height: 480

    Component {
        id: dialogComponent
        MouthAndEarsConfigWidget {}
    }

    TestCase {
        name: "MouthAndEarsConfigWidget"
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

        function findInData(item, name) {
            for (let i = 0; i < item.data.length; ++i) {
                if (item.data[i].objectName === name)
                    return item.data[i];
            }
            return null;
        }

        function openDialog(voiceNames, currentVoice, speed) {
            const controller = probe.makeController(voiceNames, currentVoice, speed);
            const dialog = createTemporaryObject(dialogComponent, screen, {controller: controller});
            verify(dialog, "the dialog loads");
            dialog.open();
            tryCompare(dialog, "opened", true);
            return dialog;
        }

        function labelTexts(dialog) {
            const texts = [];
            const items = dialog.contentItem.children;
            for (let i = 0; i < items.length; ++i) {
                if (items[i] instanceof Label && items[i].visible)
                    texts.push(items[i].text);
            }
            return texts;
        }

        function test_showsTheCopiedSettings_data() {
            return [
                {tag: "second voice", names: ["Amélie", "Thomas"], current: 1, speed: 0.4, shown: "Thomas"},
                {tag: "no voice", names: ["Amélie", "Thomas"], current: -1, speed: 1.0, shown: "Default voice"},
                {tag: "no voices at all", names: [], current: -1, speed: 0.1, shown: "Default voice"},
            ];
        }

        function test_showsTheCopiedSettings(data) {
            const dialog = openDialog(data.names, data.current, data.speed);
            const slider = findNamed(dialog.contentItem, "speedSlider");
            const box = findNamed(dialog.contentItem, "voiceBox");
            compare(labelTexts(dialog), ["Speech synthesis speed", "Speech synthesis voice"]);
            compare(slider.from, 0.1);
            compare(slider.to, 1.0);
            compare(slider.stepSize, 0.018);
            compare(slider.value, data.speed);
            compare(box.count, data.names.length);
            compare(box.displayText, data.shown);
            compare(box.width, dialog.availableWidth, "the voice list is as wide as the dialog");
            verify(!findNamed(dialog.contentItem, "variantBox").visible, "no variants to choose from");
            compare(findNamed(dialog.contentItem, "closeButton").text, "Close");
            const listening = findNamed(dialog.contentItem, "listenOnlyWhileISpeakSwitch");
            compare(listening.text, "Listen only while I speak");
            verify(listening.checked, "on by default");
        }

        function test_theListeningSwitchAppliesEachChange() {
            const dialog = openDialog(["Amélie"], 0, 0.4);
            const listening = findNamed(dialog.contentItem, "listenOnlyWhileISpeakSwitch");
            mouseClick(listening);
            compare(probe.listeningChoices, [false]);
            compare(dialog.controller.listenOnlyWhileISpeak, false);
            compare(listening.checked, false);
            listening.forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(probe.listeningChoices, [false, true]);
            compare(listening.checked, true);
            compare(probe.speeds, []);
            compare(probe.voices, []);
        }

        function test_evenlySpacedAndNoTallerThanNeeded_data() {
            return [
                {tag: "one voice", names: ["Amélie"]},
                {tag: "a voice with variants", names: ["French", "French+Adam"]},
            ];
        }

        function test_evenlySpacedAndNoTallerThanNeeded(data) {
            const dialog = openDialog(data.names, 0, 0.4);
            const items = Array.from(dialog.contentItem.children).filter(item => item.visible);
            const firstGap = items[1].y - (items[0].y + items[0].height);
            verify(firstGap > 0);
            for (let i = 2; i < items.length; ++i)
                fuzzyCompare(items[i].y - (items[i - 1].y + items[i - 1].height), firstGap, 0.5, "gap above item " + i);
            fuzzyCompare(dialog.contentItem.height, dialog.contentItem.implicitHeight, 0.5);
        }

        function test_keysMoveTheSpeedOneStepAtATime() {
            const dialog = openDialog(["Amélie"], 0, 0.406);
            const slider = findNamed(dialog.contentItem, "speedSlider");
            slider.forceActiveFocus();
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Left);
            compare(probe.speeds, [0.424, 0.442, 0.424]);
            compare(dialog.controller.speed, 0.424);
            compare(slider.value, 0.424);
            compare(probe.voices, []);
        }

        function test_draggingShowsTheValueAndAppliesEveryStep() {
            const dialog = openDialog(["Amélie"], 0, 0.1);
            const slider = findNamed(dialog.contentItem, "speedSlider");
            const handle = slider.handle;
            const y = handle.y + handle.height / 2;
            const x = handle.x + handle.width / 2;
            const label = findInData(slider, "speedLabel");
            verify(!label.visible);
            mousePress(slider, x, y);
            mouseMove(slider, x + slider.availableWidth / 2, y);
            tryCompare(label, "visible", true);
            compare(label.text, dialog.controller.speedText);
            mouseMove(slider, slider.width + 40, y);
            compare(dialog.controller.speed, 1.0);
            compare(label.text, "1.00");
            mouseRelease(slider, slider.width + 40, y);
            tryCompare(label, "visible", false);
            verify(probe.speeds.length >= 2, "every step of the drag is applied: " + probe.speeds);
            const mid = probe.speeds[probe.speeds.length - 2];
            verify(mid > 0.45 && mid < 0.65, "the middle of the track gives a middle speed: " + mid);
            compare(probe.speeds[probe.speeds.length - 1], 1.0);
        }

        function test_choosingAVoiceAppliesAndShowsIt() {
            const dialog = openDialog(["Amélie", "Thomas", "Julie"], -1, 0.4);
            const box = findNamed(dialog.contentItem, "voiceBox");
            box.forceActiveFocus();
            keyClick(Qt.Key_Down);
            compare(probe.voices, ["Amélie"]);
            compare(box.displayText, "Amélie");
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            compare(probe.voices, ["Amélie", "Thomas", "Julie"]);
            compare(dialog.controller.voiceIndex, 2);
            compare(box.displayText, "Julie");
            compare(probe.speeds, []);
        }

        // espeak-ng's variants come as voices of their own, "<base voice>+<variant>".
        function test_variantsAreChosenBesideTheirBaseVoice() {
            const dialog = openDialog(["Spanish (Spain)", "Spanish (Latin America)", "Spanish (Spain)+Adam",
                                       "Spanish (Spain)+Alex", "Spanish (Latin America)+Zoe"], 3, 0.4);
            const box = findNamed(dialog.contentItem, "voiceBox");
            const variants = findNamed(dialog.contentItem, "variantBox");
            compare(box.count, 2);
            compare(box.displayText, "Spanish (Spain)");
            verify(variants.visible);
            compare(variants.count, 3);
            compare(variants.displayText, "Alex");
            compare(labelTexts(dialog), ["Speech synthesis speed", "Speech synthesis voice", "Voice variant"]);

            variants.forceActiveFocus();
            keyClick(Qt.Key_Up);
            compare(probe.voices, ["Spanish (Spain)+Adam"]);
            compare(variants.displayText, "Adam");
            box.forceActiveFocus();
            keyClick(Qt.Key_Down);
            compare(probe.voices, ["Spanish (Spain)+Adam", "Spanish (Latin America)"]);
            compare(box.displayText, "Spanish (Latin America)");
            compare(variants.count, 2);
            compare(variants.displayText, "Standard");
        }

        function test_closeEndsTheDialog() {
            const dialog = openDialog(["Amélie"], 0, 0.4);
            const spy = createTemporaryObject(signalSpyComponent, screen,
                                              {target: dialog.controller, signalName: "finished"});
            const close = findNamed(dialog.contentItem, "closeButton");
            mouseClick(close);
            tryCompare(dialog, "visible", false);
            compare(spy.count, 1);
            compare(probe.speeds, []);
            compare(probe.voices, []);
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }
    }
}
