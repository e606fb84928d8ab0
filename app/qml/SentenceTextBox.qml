import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One sentence or answer: with showAnswer its learning-language text in bold
// above the translation, otherwise only the translation in bold.
ColumnLayout {
    id: box

    property string learningText
    property string knownText
    property bool showAnswer: false

    spacing: 2

    Label {
        objectName: "learningText"
        Layout.fillWidth: true
        visible: box.showAnswer
        text: box.learningText
        font.bold: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    Label {
        objectName: "knownText"
        Layout.fillWidth: true
        text: box.knownText
        font.bold: !box.showAnswer
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
}
