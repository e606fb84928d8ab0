import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvalo

// The request form of lesson generation: the picture with its button, the four
// texts, the two sliders, "Generate!" and "Back", in one scrolling column.
ScreenPage {
    id: form
    Accessible.name: "Generate lesson"

    required property LessonGeneratorWidgetController controller

    // Three lines high, growing to five as the author writes; the name stays above a filled-in field.
    component RequestField: LabeledTextArea {
        Layout.fillWidth: true
        minimumLines: 3
        maximumLines: 5
    }

    component CountSlider: ColumnLayout {
        id: countSlider
        property alias caption: captionLabel.text
        property alias from: slider.from
        property alias to: slider.to
        property int value
        signal moved(real position)
        Layout.fillWidth: true
        Label {
            id: captionLabel
            Layout.alignment: Qt.AlignHCenter
            // The slider carries the name.
            Accessible.ignored: true
        }
        RowLayout {
            Layout.fillWidth: true
            Slider {
                id: slider
                Layout.fillWidth: true
                stepSize: 1
                snapMode: Slider.SnapAlways
                value: countSlider.value
                Accessible.name: countSlider.caption
                onMoved: countSlider.moved(value)
            }
            Label {
                text: countSlider.value
                font.bold: true
                Layout.preferredWidth: 24
                Accessible.ignored: true
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(900, scroller.availableWidth - 32)
            x: (scroller.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 8 }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Item {
                    Layout.preferredWidth: form.width / 2
                    Layout.preferredHeight: form.controller.pictureUrl.toString() !== ""
                                            ? Math.min(form.width / 2 * 0.66, 280) : 48
                    Image {
                        objectName: "picture"
                        anchors.fill: parent
                        visible: form.controller.pictureUrl.toString() !== ""
                        source: form.controller.pictureUrl
                        sourceSize.width: 720
                        fillMode: Image.PreserveAspectFit
                        horizontalAlignment: Image.AlignLeft
                        asynchronous: true
                        Accessible.role: Accessible.Graphic
                        Accessible.name: "Selected picture"
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: form.controller.pictureUrl.toString() === ""
                        text: "No image selected"
                    }
                }
                Button {
                    objectName: "pickPictureButton"
                    Layout.alignment: Qt.AlignTop
                    text: "Choose picture"
                    Accessible.name: "Choose picture"
                    onClicked: form.controller.pickPicture()
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "pictureProblems"
                Layout.fillWidth: true
                visible: text.length > 0
                text: form.controller.pictureProblems
                color: "#B3261E"
                wrapMode: Text.Wrap
            }

            RequestField {
                name: "Topic, like sports, food, school, ..."
                text: form.controller.topic
                onTextChanged: form.controller.topic = text
            }
            RequestField {
                name: "Vocabulary, like playing football, eating hamburger, ..."
                text: form.controller.vocabulary
                onTextChanged: form.controller.vocabulary = text
            }
            RequestField {
                name: "Grammar, like past tense, can do, can't do, ..."
                text: form.controller.grammar
                onTextChanged: form.controller.grammar = text
            }
            RequestField {
                name: "Idioms, like Under the weather, Piece of cake, ..."
                text: form.controller.idioms
                onTextChanged: form.controller.idioms = text
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                spacing: 24
                CountSlider {
                    caption: "Number of questions"
                    from: 3
                    to: 10
                    value: form.controller.numQuestions
                    onMoved: position => form.controller.slideNumQuestions(position)
                }
                CountSlider {
                    caption: "Number of answers for a question"
                    from: 1
                    to: 5
                    value: form.controller.numAnswers
                    onMoved: position => form.controller.slideNumAnswers(position)
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 16
                Button {
                    objectName: "generateButton"
                    highlighted: true
                    text: "Generate!"
                    Accessible.name: "Generate!"
                    onClicked: form.controller.generate()
                }
                Button {
                    objectName: "backButton"
                    text: "Back"
                    Accessible.name: "Back"
                    onClicked: form.controller.close()
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
