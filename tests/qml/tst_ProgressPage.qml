import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: window
    width: 1280
    height: 720

    Component {
        id: pageComponent
        ProgressPage {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ProgressPage"
        when: windowShown

        function named(item, name, found) {
            if (item.objectName === name)
                found.push(item);
            for (let i = 0; i < item.children.length; ++i)
                named(item.children[i], name, found);
            return found;
        }

        function one(item, name) {
            const found = named(item, name, []);
            compare(found.length, 1, name);
            return found[0];
        }

        function shownPage(lessonsFail) {
            const page = createTemporaryObject(pageComponent, window,
                                               {controller: progressProbe.makeProgress(lessonsFail)});
            screens.show(page);
            tryCompare(page.controller, "loading", false);
            waitForRendering(page);
            return page;
        }

        // The small history seen on 10 March: 2 answers yesterday (median 4 s), 1 the
        // day before (by hand, 8 s), nothing else; the answers axis reaches 4, the time axis 8 s.
        function test_barsStandForTheAnswersOfEachDay() {
            const page = shownPage(false);
            const plot = one(page, "answersPlot");
            const bars = named(plot, "answersBar", []);
            compare(bars.length, 30);
            const height = plot.plotArea.height;
            const expected = {27: 1, 28: 2};
            for (let i = 0; i < bars.length; ++i)
                fuzzyCompare(bars[i].height, height * (expected[i] || 0) / 4, 0.5, "bar " + i);
            compare(bars[28].Accessible.name, page.controller.days[28].label
                    + ", answers: 2 (by voice without help 2, by voice after revealing 0, by hand 0, skipped 0),"
                    + " median time to answer 4.0 s");
            compare(plot.Accessible.name, "Answers per day over the last 30 days: 3 in all, at most 2 a day");
            const axisValues = named(plot, "axisValue", []).map(label => label.text);
            compare(axisValues, ["0", "1", "2", "3", "4"]);
            compare(one(plot, "axisUnit").text, "answers");
        }

        function test_pointsStandForTheMedianTimes() {
            const page = shownPage(false);
            const plot = one(page, "timePlot");
            const points = named(plot, "timePoint", []).filter(point => point.visible);
            compare(points.length, 2);
            const height = plot.plotArea.height;
            // Centred on the value: 8 s at the top of the 8 s axis, 4 s half-way.
            fuzzyCompare(points[0].y + points[0].height / 2, 0, 0.5);
            fuzzyCompare(points[1].y + points[1].height / 2, height / 2, 0.5);
            verify(points[0].x < points[1].x);
            verify(points[1].Accessible.name.endsWith("median time to answer 4.0 s"));
            compare(plot.Accessible.name, "Median time to answer per day, in seconds: at most 8.0 s");
            compare(named(plot, "axisValue", []).map(label => label.text), ["0", "2", "4", "6", "8"]);
        }

        function test_lessonsShowTheirShares() {
            const page = shownPage(false);
            const rows = named(one(page, "lessonList"), "lessonRow", []);
            compare(rows.length, 2);
            compare(rows[0].Accessible.name, "Greetings: answered by voice 50 %, remembered today 50 %, questions: 4");
            compare(rows[1].Accessible.name, "At the café: answered by voice 0 %, remembered today 0 %, questions: 4");
            const shares = named(rows[0], "lessonShare", []);
            compare(shares.length, 2);
            for (const share of shares)
                fuzzyCompare(share.width, share.parent.width / 2, 0.5);
            compare(one(page, "streakText").text, "Days in a row with practice: 2");
            compare(one(page, "pairName").text, "Spanish from English");
            verify(!one(page, "problemText").visible);
        }

        function test_withoutLessonsTheDaysStayAndTheProblemShows() {
            const page = shownPage(true);
            const problem = one(page, "problemText");
            verify(problem.visible);
            compare(problem.text, "The lessons could not be read: Exception: The backend is away");
            compare(named(one(page, "lessonList"), "lessonRow", []).length, 0);
            const bars = named(one(page, "answersPlot"), "answersBar", []);
            verify(bars[28].height > 0);
        }

        function test_backClosesTheScreen() {
            const page = shownPage(false);
            const closed = createTemporaryObject(signalSpyComponent, window,
                                                 {target: page.controller, signalName: "closeRequested"});
            mouseClick(one(page, "backButton"));
            compare(closed.count, 1);
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
