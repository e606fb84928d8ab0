import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtTest
import Orvalo

// The window-wide keyboard helpers of the main view: Enter presses the focused
// button, the focus frame follows the focus, a scrolled list brings the focused
// field into sight, multi-line fields let Tab through.
Item {
    id: root
    width: 400
    height: 300

    EnterPressesButtons {}
    FocusFrame { id: focusFrame }
    readonly property Rectangle frame: focusFrame.outline
    FocusInView {}

    Column {
        id: column
        Button {
            id: button
            text: "Press"
            property int presses: 0
            onClicked: ++presses
        }
        TextField {
            id: field
            property int acceptances: 0
            onAccepted: ++acceptances
        }
        LabeledTextArea {
            id: area
            width: 300
            name: "Request"
        }
        Button {
            id: afterArea
            text: "After"
        }
        FocusingComboBox {
            id: languages
            model: ["German", "English", "Polish"]
        }
    }

    ListView {
        id: list
        y: 200
        width: 300
        height: 100
        clip: true
        model: 30
        delegate: TextField {
            required property int index
            width: list.width
            height: 40
            text: "row " + index
        }
    }

    TestCase {
        name: "KeyboardUse"
        when: windowShown

        function test_enter_presses_the_focused_button_data() {
            return [
                {tag: "Enter", key: Qt.Key_Return, modifiers: Qt.NoModifier},
                {tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier},
                {tag: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier},
            ];
        }
        function test_enter_presses_the_focused_button(data) {
            button.presses = 0;
            button.forceActiveFocus(Qt.TabFocusReason);
            keyClick(data.key, data.modifiers);
            compare(button.presses, 1);
        }

        function test_enter_still_reaches_a_text_field() {
            field.acceptances = 0;
            const presses = button.presses;
            field.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Return);
            compare(field.acceptances, 1);
            compare(button.presses, presses, "no button pressed");
        }

        function test_the_frame_surrounds_keyboard_focus_only() {
            button.forceActiveFocus(Qt.TabFocusReason);
            tryVerify(() => frame.visible);
            const corner = button.mapToItem(frame.parent, 0, 0);
            verify(frame.x < corner.x && frame.y < corner.y, "the frame starts outside the button");
            verify(frame.x + frame.width > corner.x + button.width, "and ends outside it");
            verify(frame.y + frame.height > corner.y + button.height);
            mouseClick(field);
            verify(field.activeFocus);
            tryVerify(() => !frame.visible, 1000, "a click shows no frame");
            keyClick(Qt.Key_Tab);
            tryVerify(() => frame.visible, 1000, "Tab shows it again");
        }

        // The frame must stand out against the page: 3:1 at least, in either theme.
        function test_the_frame_contrasts_with_the_page_data() {
            return [{tag: "light", theme: Material.Light}, {tag: "dark", theme: Material.Dark}];
        }
        function test_the_frame_contrasts_with_the_page(data) {
            focusFrame.Material.theme = data.theme;
            function luminance(colour) {
                const linear = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
                return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
            }
            function contrast(a, b) {
                const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
                return (light + 0.05) / (dark + 0.05);
            }
            verify(contrast(frame.border.color, focusFrame.Material.backgroundColor) >= 3,
                   "frame " + frame.border.color + " on " + focusFrame.Material.backgroundColor);
        }

        function test_tab_leaves_a_multi_line_field() {
            area.area.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Tab);
            verify(afterArea.activeFocus, "Tab went on to the next control");
            compare(area.text, "", "no tab character typed");
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier);
            verify(area.area.activeFocus, "Shift+Tab comes back");
        }

        // A screen reader says what has the focus: while arrowing in an open list, that is the entry reached.
        function test_the_highlighted_entry_of_an_open_combo_box_has_the_focus() {
            languages.currentIndex = 0;
            languages.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryVerify(() => languages.popup.opened);
            tryCompare(root.Window.activeFocusItem, "text", "German");
            keyClick(Qt.Key_Down);
            tryCompare(root.Window.activeFocusItem, "text", "English");
            keyClick(Qt.Key_Down);
            tryCompare(root.Window.activeFocusItem, "text", "Polish");
            keyClick(Qt.Key_Up);
            tryCompare(root.Window.activeFocusItem, "text", "English");
            keyClick(Qt.Key_Return);
            tryVerify(() => !languages.popup.visible);
            compare(languages.currentIndex, 1, "Enter chose the entry reached");
            verify(languages.activeFocus, "the focus is back on the box");
        }

        function test_the_field_showing_the_choice_is_no_control_of_its_own() {
            verify(languages.contentItem.Accessible.ignored);
        }

        function test_escape_leaves_the_list_with_the_focus_on_the_box() {
            languages.currentIndex = 0;
            languages.forceActiveFocus(Qt.TabFocusReason);
            keyClick(Qt.Key_Space);
            tryVerify(() => languages.popup.opened);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Escape);
            tryVerify(() => !languages.popup.visible);
            compare(languages.currentIndex, 0, "nothing chosen");
            verify(languages.activeFocus, "the focus is back on the box");
        }

        function test_a_focused_row_below_the_list_scrolls_into_sight() {
            list.contentY = 0;
            list.currentIndex = 12;
            const row = list.currentItem;
            verify(row.y > list.height, "the row starts out of sight");
            row.forceActiveFocus(Qt.TabFocusReason);
            const top = row.y - list.contentY;
            verify(top >= 0 && top + row.height <= list.height, "row at " + top);
        }
    }
}
