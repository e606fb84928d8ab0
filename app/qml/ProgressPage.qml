import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Orvalo

// The chosen pair's progress: answers per day by how they were given, the median
// time to answer per day, each lesson's completion and what is still remembered,
// and the streak. Every bar and point names its numbers for screen readers.
ScreenPage {
    id: page
    Accessible.name: "Progress"

    required property ProgressScreenController controller

    // Shades that stand out on the light and on the dark background alike.
    readonly property int shade: Material.theme === Material.Dark ? Material.Shade300 : Material.Shade700
    readonly property color unaidedColor: Material.color(Material.Green, shade)
    readonly property color afterRevealColor: Material.color(Material.Blue, shade)
    readonly property color byHandColor: Material.color(Material.Orange, shade)
    readonly property color skippedColor: Material.color(Material.Grey, shade)
    readonly property color timeColor: Material.color(Material.Purple, shade)
    readonly property color rememberedColor: Material.color(Material.Teal, shade)

    header: Item {
        implicitHeight: 56

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 16

            Label {
                text: "Progress"
                font.pixelSize: 24
            }
            Label {
                objectName: "pairName"
                text: page.controller.pairName
                color: page.Material.secondaryTextColor
                font.pixelSize: 16
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                objectName: "streakText"
                visible: !page.controller.loading
                text: page.controller.streakText
                font.pixelSize: 18
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "backButton"
                flat: true
                text: "Back"
                onClicked: page.controller.close()
            }
        }
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: page.controller.loading
        visible: running
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 24
        visible: !page.controller.loading

        ColumnLayout {
            Layout.fillHeight: true
            Layout.preferredWidth: (parent.width - parent.spacing) * 2 / 3
            spacing: 8

            Label {
                text: "Answers per day, last 30 days"
                font.pixelSize: 16
                font.bold: true
            }
            PlotAxes {
                id: answersAxes
                objectName: "answersPlot"
                Layout.fillWidth: true
                Layout.fillHeight: true
                axisMax: page.controller.answersAxisMax
                unit: "answers"
                days: page.controller.days
                Accessible.role: Accessible.Chart
                Accessible.name: page.controller.answersSummary

                Repeater {
                    parent: answersAxes.plotArea
                    model: page.controller.days
                    delegate: Item {
                        id: bar
                        required property var modelData
                        required property int index
                        objectName: "answersBar"
                        // Top to bottom, so that answers without help stand on the axis.
                        readonly property var parts: [
                            {value: modelData.skipped, color: page.skippedColor},
                            {value: modelData.byHand, color: page.byHandColor},
                            {value: modelData.afterReveal, color: page.afterRevealColor},
                            {value: modelData.unaided, color: page.unaidedColor}
                        ]
                        x: answersAxes.dayWidth * index + answersAxes.dayWidth * 0.15
                        width: answersAxes.dayWidth * 0.7
                        y: answersAxes.yOf(modelData.total)
                        height: answersAxes.plotArea.height - y
                        Accessible.role: Accessible.Graphic
                        Accessible.name: modelData.accessibleName

                        Column {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            Repeater {
                                model: bar.parts
                                delegate: Rectangle {
                                    required property var modelData
                                    width: bar.width
                                    height: answersAxes.plotArea.height * modelData.value / answersAxes.axisMax
                                    color: modelData.color
                                }
                            }
                        }
                    }
                }
            }
            PlotLegend {
                Layout.fillWidth: true
                entries: [
                    {name: "By voice without help", color: page.unaidedColor},
                    {name: "By voice after revealing", color: page.afterRevealColor},
                    {name: "By hand", color: page.byHandColor},
                    {name: "Skipped", color: page.skippedColor}
                ]
            }

            Label {
                Layout.topMargin: 8
                text: "Median time to answer per day"
                font.pixelSize: 16
                font.bold: true
            }
            PlotAxes {
                id: timeAxes
                objectName: "timePlot"
                Layout.fillWidth: true
                Layout.fillHeight: true
                axisMax: page.controller.timeAxisMaxSeconds
                unit: "seconds"
                days: page.controller.days
                Accessible.role: Accessible.Chart
                Accessible.name: page.controller.timeSummary

                Canvas {
                    id: timeLine
                    parent: timeAxes.plotArea
                    anchors.fill: parent
                    onPaint: {
                        const context = getContext("2d");
                        context.reset();
                        context.strokeStyle = page.timeColor;
                        context.lineWidth = 2;
                        context.beginPath();
                        let drawing = false;
                        const days = page.controller.days;
                        for (let i = 0; i < days.length; ++i) {
                            // A day without answers breaks the line.
                            if (days[i].medianSeconds === undefined) {
                                drawing = false;
                                continue;
                            }
                            const x = timeAxes.dayWidth * (i + 0.5);
                            const y = timeAxes.yOf(days[i].medianSeconds);
                            if (drawing)
                                context.lineTo(x, y);
                            else
                                context.moveTo(x, y);
                            drawing = true;
                        }
                        context.stroke();
                    }
                    Connections {
                        target: page.controller
                        function onFiguresChanged() { timeLine.requestPaint(); }
                    }
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                }
                Repeater {
                    parent: timeAxes.plotArea
                    model: page.controller.days
                    delegate: Rectangle {
                        required property var modelData
                        required property int index
                        objectName: "timePoint"
                        visible: modelData.medianSeconds !== undefined
                        width: 8
                        height: 8
                        radius: 4
                        x: timeAxes.dayWidth * (index + 0.5) - width / 2
                        y: timeAxes.yOf(visible ? modelData.medianSeconds : 0) - height / 2
                        color: page.timeColor
                        Accessible.role: Accessible.Graphic
                        Accessible.name: modelData.accessibleName
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8

            Label {
                text: "Lessons"
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                objectName: "problemText"
                Layout.fillWidth: true
                visible: text.length > 0
                text: page.controller.problem
                color: Material.color(Material.Red, page.shade)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            PlotLegend {
                Layout.fillWidth: true
                entries: [
                    {name: "Answered by voice", color: page.unaidedColor},
                    {name: "Remembered today", color: page.rememberedColor}
                ]
            }
            ListView {
                objectName: "lessonList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 14
                model: page.controller.lessons
                ScrollBar.vertical: ScrollBar {}
                delegate: Column {
                    id: lessonRow
                    required property var modelData
                    objectName: "lessonRow"
                    width: ListView.view.width - 12
                    spacing: 4
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData.accessibleName

                    Label {
                        width: parent.width
                        text: lessonRow.modelData.title + "  (" + lessonRow.modelData.questionCount + " questions)"
                        elide: Text.ElideRight
                    }
                    Repeater {
                        model: [
                            {percent: lessonRow.modelData.completionPercent, color: page.unaidedColor},
                            {percent: lessonRow.modelData.rememberedPercent, color: page.rememberedColor}
                        ]
                        delegate: Row {
                            required property var modelData
                            spacing: 8
                            Rectangle {
                                width: lessonRow.width - 56
                                height: 10
                                radius: 5
                                anchors.verticalCenter: parent.verticalCenter
                                color: page.Material.dividerColor
                                Rectangle {
                                    objectName: "lessonShare"
                                    width: parent.width * modelData.percent / 100
                                    height: parent.height
                                    radius: 5
                                    color: modelData.color
                                }
                            }
                            Label {
                                text: modelData.percent + " %"
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }
}
