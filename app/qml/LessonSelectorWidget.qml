import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// Teacher mode's lesson list with its four buttons; pulling the list down reloads it.
ScreenPage {
    id: selector
    Accessible.name: qsTr("Teacher mode")

    required property LessonSelectorWidgetController controller

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        ListView {
            id: lessonList
            objectName: "lessonList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: selector.controller.lessons
            // One Tab stop: Up and Down move between the rows, Enter or Space opens one.
            activeFocusOnTab: true
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Lessons")
            ScrollBar.vertical: ScrollBar {}

            // Pull to refresh: let go while dragged well past the top.
            onDragEnded: if (contentY - originY < -64) selector.controller.refresh()

            delegate: ItemDelegate {
                id: row
                required property int index
                required property var modelData
                width: lessonList.width
                highlighted: ListView.isCurrentItem && lessonList.activeFocus
                // The list is the Tab stop, its rows are not; Delete removes the row's lesson.
                focusPolicy: Qt.ClickFocus
                Keys.onDeletePressed: if (row.modelData.stored) selector.controller.deleteLesson(row.index)
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData.title
                onClicked: {
                    lessonList.currentIndex = row.index;
                    selector.controller.editLesson(row.index);
                }

                contentItem: RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.title
                            font.bold: true
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.description
                            elide: Text.ElideRight
                            opacity: 0.8
                        }
                    }
                    ToolButton {
                        focusPolicy: Qt.NoFocus
                        text: "\u270E"
                        Accessible.name: qsTr("Edit %1").arg(row.modelData.title)
                        onClicked: selector.controller.editLesson(row.index)
                    }
                    ToolButton {
                        // Starter lessons ship with the app: there is nothing to delete.
                        visible: row.modelData.stored
                        focusPolicy: Qt.NoFocus
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Delete (Del)")
                        text: "\u2715"
                        Accessible.name: qsTr("Delete %1").arg(row.modelData.title)
                        onClicked: selector.controller.deleteLesson(row.index)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            Repeater {
                model: [
                    {label: qsTr("Add"), glyph: "+", action: () => selector.controller.onAddLessonClicked()},
                    {label: qsTr("Generate with AI"), glyph: "\u2605", action: () => selector.controller.generate()},
                    {label: qsTr("Refresh"), glyph: "\u27F3", action: () => selector.controller.refresh()},
                    {label: qsTr("Back"), glyph: "\u2190", action: () => selector.controller.close()}
                ]

                Button {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.glyph + "  " + modelData.label
                    Accessible.name: modelData.label
                    onClicked: modelData.action()
                }
            }
        }
    }
}
