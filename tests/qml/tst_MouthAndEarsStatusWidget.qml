import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 320
    height: 240

    MouthAndEarsStatusWidgetController {
        id: status
    }

    MouthAndEarsStatusWidget {
        id: widget
        controller: status
    }

    TestCase {
        name: "MouthAndEarsStatusWidget"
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

        function drawsIn(picture, item, colour) {
            for (let y = 0; y < item.height; ++y) {
                for (let x = 0; x < item.width; ++x) {
                    if (Qt.colorEqual(picture.pixel(x, y), colour))
                        return true;
                }
            }
            return false;
        }

        function test_showsTheStatus_data() {
            return [
                {tag: "initialising", state: MouthAndEarsState.Initializing, busy: false, level: -10,
                 caption: "Stopped", icon: "stop", colour: "#9e9e9e", bar: 0, barColour: "#9e9e9e"},
                {tag: "listening at -20 dB", state: MouthAndEarsState.Listening, busy: false, level: -20,
                 caption: "Listening", icon: "microphone", colour: "#43a047", bar: 2 / 3, barColour: "#fdd835"},
                {tag: "busy at -3 dB", state: MouthAndEarsState.Listening, busy: true, level: -3,
                 caption: "Busy", icon: "microphone", colour: "#e53935", bar: 0.95, barColour: "#e53935"},
                {tag: "listening at -70 dB", state: MouthAndEarsState.Listening, busy: false, level: -70,
                 caption: "Listening", icon: "microphone", colour: "#43a047", bar: 0, barColour: "#9e9e9e"},
                {tag: "speaking", state: MouthAndEarsState.Speaking, busy: false, level: -10,
                 caption: "Speaking", icon: "speaker", colour: "#43a047", bar: 0, barColour: "#9e9e9e"},
            ];
        }

        function test_showsTheStatus(data) {
            status.state = data.state;
            status.busy = data.busy;
            status.levelDb = data.level;
            const icon = findNamed(widget, "statusIcon");
            const track = findNamed(widget, "levelTrack");
            const bar = findNamed(widget, "levelBar");
            compare(findNamed(widget, "statusCaption").text, data.caption);
            compare(icon.kind, data.icon);
            fuzzyCompare(bar.width, track.width * data.bar, 0.5);
            verify(Qt.colorEqual(bar.color, data.barColour), "bar colour " + bar.color);
            waitForRendering(icon);
            verify(drawsIn(grabImage(icon), icon, data.colour), "the icon is drawn in " + data.colour);
        }

        function test_keepsItsSizeWhateverItShows() {
            const width = widget.width;
            const height = widget.height;
            verify(width > 0 && height > 0);
            status.state = MouthAndEarsState.Listening;
            status.busy = true;
            status.levelDb = 0;
            compare(widget.width, width);
            compare(widget.height, height);
            const track = findNamed(widget, "levelTrack");
            verify(track.y + track.height <= height, "the bar fits inside");
        }
    }
}
