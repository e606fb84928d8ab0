import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A one-line text field whose name stays readable once it is filled: Qt 6.4's
// Material fields have no floating label and the placeholder goes with the first
// letter. The name is the placeholder of an empty field and a small caption above
// a filled one; the caption's place is kept so the form does not jump.
ColumnLayout {
    id: labeled

    // What the field holds, shown to the eye and, unless accessibleName differs, to screen readers.
    property string name
    property string accessibleName: name
    property alias text: field.text
    property alias readOnly: field.readOnly
    property alias field: field
    // Only what the user typed, as TextField's own signal; not a change from a binding.
    signal textEdited()

    spacing: 0

    Label {
        Layout.fillWidth: true
        text: labeled.name
        font.pixelSize: 12
        elide: Text.ElideRight
        opacity: field.text.length > 0 ? 0.7 : 0
        // The field carries the name; an empty one here keeps lookups by name on the field.
        Accessible.name: ""
        Accessible.ignored: true
    }
    TextField {
        id: field
        Layout.fillWidth: true
        placeholderText: labeled.name
        Accessible.name: labeled.accessibleName
        onTextEdited: labeled.textEdited()
    }
}
