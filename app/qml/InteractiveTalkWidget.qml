import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvalo

// Student mode: status row, "You say:" box, the summary of the lesson just ended,
// answer cards, "Exit" beside the line about unsent progress; the points balloon above all, and the busy layer while
// the controller works.
ScreenPage {
    id: screen
    Accessible.name: "Student mode"

    required property InteractiveTalkWidgetController controller

    // Escape asks to leave, as "Exit" does; an open dialog takes Escape itself.
    Shortcut {
        sequence: "Escape"
        onActivated: screen.controller.exit()
    }
    Shortcut {
        sequence: "Ctrl+R"
        enabled: screen.controller.canRepeatQuestion
        onActivated: screen.controller.repeatQuestion()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            MouthAndEarsStatusWidget {
                controller: screen.controller.status
            }
            SentenceTextBox {
                objectName: "sentence"
                Layout.fillWidth: true
                learningText: screen.controller.sentenceLearning
                knownText: screen.controller.sentenceKnown
                showAnswer: true
                Accessible.role: Accessible.StaticText
                Accessible.name: screen.controller.sentenceLearning
            }
            ToolButton {
                objectName: "repeatQuestionButton"
                text: "\u21bb"
                font.pixelSize: 24
                enabled: screen.controller.canRepeatQuestion
                Accessible.name: "Repeat question"
                ToolTip.text: "Repeat question (Ctrl+R)"
                ToolTip.visible: hovered
                onClicked: screen.controller.repeatQuestion()
            }
            ToolButton {
                objectName: "settingsButton"
                text: "\u2699"
                font.pixelSize: 24
                Accessible.name: "Settings"
                ToolTip.text: "Settings"
                ToolTip.visible: hovered
                onClicked: screen.controller.openSettings()
            }
        }

        TextArea {
            objectName: "youSayBox"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 2
            readOnly: true
            wrapMode: TextEdit.Wrap
            text: screen.controller.recognizedText
            cursorPosition: length
            // What was heard, shown and read out, never typed into.
            activeFocusOnTab: false
            Accessible.role: Accessible.StaticText
            Accessible.name: "You say:"
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: screen.Material.hintTextColor
            }
            Label {
                anchors.left: parent.left
                anchors.bottom: parent.top
                anchors.leftMargin: 8
                text: "You say:"
                font.pixelSize: 12
                color: screen.Material.hintTextColor
            }
        }

        // A spoken answer that came close: the expected words, marked where it
        // differed. Read out as one sentence, so its words are not read again.
        Flow {
            objectName: "nearMiss"
            readonly property var nearMiss: screen.controller.nearMiss
            Layout.fillWidth: true
            visible: nearMiss.words !== undefined
            spacing: 6
            Accessible.role: Accessible.StaticText
            Accessible.name: visible ? nearMiss.spoken : ""

            Label {
                text: qsTr("Almost:")
                Accessible.ignored: true
            }
            Repeater {
                model: parent.nearMiss.words
                delegate: Label {
                    required property var modelData
                    objectName: "nearMissWord"
                    text: modelData.text
                    font.bold: modelData.mark !== "same"
                    font.underline: modelData.mark === "missing"
                    font.strikeout: modelData.mark === "extra"
                    color: modelData.mark === "same" ? screen.Material.foreground
                         : modelData.mark === "extra" ? screen.Material.hintTextColor
                         : Material.color(Material.DeepOrange)
                    Accessible.ignored: true
                }
            }
            Label {
                text: qsTr("— you said %1").arg(parent.nearMiss.heard)
                color: screen.Material.hintTextColor
                Accessible.ignored: true
            }
        }

        Pane {
            objectName: "lessonSummary"
            Layout.fillWidth: true
            visible: screen.controller.lessonSummary.length > 0
            padding: 8
            Material.elevation: 2
            Accessible.role: Accessible.Grouping
            Accessible.name: "Summary: " + screen.controller.lessonSummary.join(". ")

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 8

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        text: "Summary"
                        font.bold: true
                    }
                    Repeater {
                        model: screen.controller.lessonSummary
                        Label {
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            wrapMode: Text.Wrap
                        }
                    }
                }
                ToolButton {
                    Layout.alignment: Qt.AlignTop
                    text: "\u2715"
                    Accessible.name: "Close summary"
                    ToolTip.text: "Close summary"
                    ToolTip.visible: hovered
                    onClicked: screen.controller.closeSummary()
                }
            }
        }

        ListView {
            objectName: "answerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 5
            Layout.topMargin: 8
            clip: true
            spacing: 6
            model: screen.controller.answers
            Accessible.role: Accessible.List
            Accessible.name: "Answers"
            // One Tab stop, where the screen starts: Up and Down move between the cards,
            // keys act on the focused one.
            activeFocusOnTab: true
            focus: true
            // The card the keyboard is on. Every change draws the cards anew and the list
            // would start again at the top: the card keeps its place instead.
            property int keptIndex: 0
            function keep(index) {
                keptIndex = Math.max(0, Math.min(index, count - 1));
                currentIndex = keptIndex;
            }
            onModelChanged: keep(keptIndex)
            Keys.onUpPressed: keep(keptIndex - 1)
            Keys.onDownPressed: keep(keptIndex + 1)
            // Shown for as long as cards overflow: a card cut off at the bottom, as when the
            // window is short or a notice takes room above the screen, then reads as more to scroll to.
            ScrollBar.vertical: ScrollBar {
                policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            delegate: Pane {
                id: card

                required property var modelData
                required property int index
                readonly property bool buttonsEnabled: screen.controller.answerButtonsEnabled

                width: ListView.view.width
                padding: 8
                Material.elevation: 2
                Material.background: modelData.selected ? Material.color(Material.LightGreen, Material.Shade100)
                                                        : screen.Material.dialogColor
                Accessible.role: Accessible.ListItem
                // Qt 6.4's Pane makes itself a panel once complete, whatever role it was given.
                Accessible.onRoleChanged: {
                    if (Accessible.role !== Accessible.ListItem)
                        Accessible.role = Accessible.ListItem;
                }
                Accessible.name: modelData.revealed ? modelData.learning : modelData.known
                Accessible.description: modelData.revealed ? "S: say the answer, Enter: select this answer"
                                                           : "A: show answer"
                // The list is the Tab stop, its cards are not; their buttons are for the pointer.
                focusPolicy: Qt.ClickFocus
                Keys.onPressed: event => {
                    event.accepted = card.buttonsEnabled && card.act(event.key);
                }

                function act(key) {
                    if (!modelData.revealed && key === Qt.Key_A) {
                        screen.controller.showAnswer(index);
                    } else if (modelData.revealed && key === Qt.Key_S) {
                        screen.controller.sayAnswer(index);
                    } else if (modelData.revealed && (key === Qt.Key_Return || key === Qt.Key_Enter)) {
                        // The next question starts at its first card.
                        card.ListView.view.keptIndex = 0;
                        screen.controller.selectAnswer(index);
                    } else {
                        return false;
                    }
                    return true;
                }

                RowLayout {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    spacing: 8

                    SentenceTextBox {
                        Layout.fillWidth: true
                        learningText: card.modelData.learning
                        knownText: card.modelData.known
                        showAnswer: card.modelData.revealed
                    }
                    CircularProgressWithText {
                        visible: card.modelData.percent !== undefined
                        value: visible ? card.modelData.percent / 100 : 0
                        size: 44
                        Accessible.name: "Progress " + label
                    }
                    Label {
                        visible: card.modelData.due !== undefined
                        text: visible ? card.modelData.due + " due" : ""
                        font.bold: true
                        color: screen.Material.accentColor
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Phrases due: " + card.modelData.due
                    }
                    StarIcon {
                        id: star
                        visible: card.modelData.points !== undefined
                        points: visible ? card.modelData.points : 2
                        readonly property string tip: points === 0 ? "You know it already!"
                                                     : points === 1 ? "Say the answer from top of your head!"
                                                     : "Read the answer or just say it!"
                        Accessible.role: Accessible.Graphic
                        Accessible.name: tip
                        HoverHandler { id: starHover }
                        ToolTip.text: tip
                        ToolTip.visible: starHover.hovered
                    }
                    ToolButton {
                        visible: card.modelData.revealed
                        enabled: card.buttonsEnabled
                        focusPolicy: Qt.NoFocus
                        text: "\u266a"
                        font.pixelSize: 20
                        Accessible.name: "Say the answer: " + card.modelData.learning
                        ToolTip.text: "Say the answer (S)"
                        ToolTip.visible: hovered
                        onClicked: screen.controller.sayAnswer(card.index)
                    }
                    ToolButton {
                        visible: card.modelData.revealed
                        enabled: card.buttonsEnabled
                        focusPolicy: Qt.NoFocus
                        text: "\u2611"
                        font.pixelSize: 20
                        Accessible.name: "Select this answer: " + card.modelData.learning
                        ToolTip.text: "Select this answer (Enter)"
                        ToolTip.visible: hovered
                        onClicked: screen.controller.selectAnswer(card.index)
                    }
                    ToolButton {
                        visible: !card.modelData.revealed
                        enabled: card.buttonsEnabled
                        focusPolicy: Qt.NoFocus
                        text: "\u25c9"
                        font.pixelSize: 20
                        Accessible.name: "Show answer: " + card.modelData.known
                        ToolTip.text: "Show answer (A)"
                        ToolTip.visible: hovered
                        onClicked: screen.controller.showAnswer(card.index)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Button {
                objectName: "exitButton"
                text: "Exit"
                Accessible.name: "Exit"
                ToolTip.text: "Exit (Esc)"
                ToolTip.visible: hovered
                onClicked: screen.controller.exit()
            }
            Label {
                objectName: "unsentProgressNotice"
                Layout.fillWidth: true
                visible: text.length > 0
                text: screen.controller.unsentProgressNotice
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    PointsBalloonWidget {
        anchors.fill: parent
        controller: screen.controller.balloon
    }

    Rectangle {
        objectName: "busyLayer"
        anchors.fill: parent
        visible: screen.controller.busyLayerShown
        color: Qt.rgba(0, 0, 0, 0.54)
        // Swallows clicks so nothing below can be pressed while busy.
        MouseArea { anchors.fill: parent; hoverEnabled: true }
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
            Accessible.name: "Busy"
        }
    }
}
