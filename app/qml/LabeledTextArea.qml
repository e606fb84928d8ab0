import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A text area whose name stays readable once it is filled, as LabeledTextField,
// scrolling inside its height of minimumLines growing to maximumLines.
ColumnLayout {
    id: labeled

    property string name
    property string accessibleName: name
    property alias text: area.text
    property alias readOnly: area.readOnly
    property alias area: area
    property int minimumLines: 1
    property int maximumLines: minimumLines

    spacing: 0

    Label {
        Layout.fillWidth: true
        text: labeled.name
        font.pixelSize: 12
        elide: Text.ElideRight
        opacity: area.text.length > 0 ? 0.7 : 0
        // The area carries the name; an empty one here keeps lookups by name on the area.
        Accessible.name: ""
        Accessible.ignored: true
    }
    ScrollView {
        id: scroller
        readonly property real lineHeight: area.font.pixelSize * 1.4
        readonly property real paddings: area.topPadding + area.bottomPadding
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(Math.max(area.implicitHeight, labeled.minimumLines * lineHeight + paddings),
                                         labeled.maximumLines * lineHeight + paddings)

        TextArea {
            id: area
            placeholderText: labeled.name
            wrapMode: TextEdit.Wrap
            // Text shown, not typed: read as such and passed over by Tab.
            activeFocusOnTab: !readOnly
            Accessible.role: readOnly ? Accessible.StaticText : Accessible.EditableText
            Accessible.name: labeled.accessibleName
            // Tab and Shift+Tab move on to the next field, as in one-line fields;
            // no tab character is typed (none belongs in a lesson text).
            Keys.onTabPressed: event => area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: event => area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
        }
    }
}
