import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: root
    width: 400
    height: 300

    SentenceTextBox {
        id: sentence
        learningText: "yes, please"
        knownText: "tak, proszę"
    }

    CircularProgressWithText {
        id: ring
        y: 100
    }

    TestCase {
        name: "SmallStudentViews"
        when: windowShown

        function cleanup() {
            ring.size = 30;
            ring.value = 0;
        }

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

        function test_sentence_with_and_without_the_answer() {
            const learning = findNamed(sentence, "learningText");
            const known = findNamed(sentence, "knownText");
            sentence.showAnswer = false;
            compare(learning.visible, false);
            compare(known.text, "tak, proszę");
            compare(known.font.bold, true);
            sentence.showAnswer = true;
            compare(learning.visible, true);
            compare(learning.text, "yes, please");
            compare(learning.font.bold, true);
            compare(known.font.bold, false);
            tryVerify(function() { return learning.y + learning.height <= known.y; }, 1000);
        }

        function test_ring_label_data() {
            return [
                {tag: "29", value: 0.29, label: "29%"},
                {tag: "57", value: 0.57, label: "57%"},
                {tag: "58", value: 0.58, label: "58%"},
                {tag: "none", value: 0, label: "0%"},
                {tag: "all", value: 1.0, label: "100%"},
            ];
        }

        function test_ring_label(data) {
            ring.value = data.value;
            compare(findNamed(ring, "percentLabel").text, data.label);
            compare(ring.width, 30);
            compare(ring.height, 30);
        }

        function test_ring_label_stays_inside_the_ring_data() {
            return [
                {tag: "0% in the default ring", value: 0, size: 30},
                {tag: "7% in the default ring", value: 0.07, size: 30},
                {tag: "100% in the default ring", value: 1.0, size: 30},
                {tag: "0% in a card's ring", value: 0, size: 44},
                {tag: "7% in a card's ring", value: 0.07, size: 44},
                {tag: "100% in a card's ring", value: 1.0, size: 44},
            ];
        }

        // The painted text's corners lie within the ring's inner edge.
        function test_ring_label_stays_inside_the_ring(data) {
            ring.size = data.size;
            ring.value = data.value;
            const label = findNamed(ring, "percentLabel");
            waitForRendering(label);
            verify(label.paintedWidth > 0);
            const innerRadius = data.size / 2 - ring.lineWidth;
            const halfDiagonal = Math.hypot(label.paintedWidth / 2, label.paintedHeight / 2);
            verify(halfDiagonal <= innerRadius,
                   label.text + " is " + label.paintedWidth + " x " + label.paintedHeight +
                   ", the ring's inside has a radius of " + innerRadius);
        }
    }
}
