import QtQuick
import QtQuick.Controls
import QtTest
import Orvalo

Item {
    id: screen
    width: 800
    height: 600

    Component {
        id: statusView
        LessonGeneratorStatusWidget {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "LessonGeneratorStatusWidget"
        when: windowShown

        function named(item, name) {
            if (item.Accessible && item.Accessible.name === name && item.visible)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = named(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function labels(item, found) {
            if (item instanceof Label && item.visible)
                found.push(item.text);
            for (let i = 0; i < item.children.length; ++i)
                labels(item.children[i], found);
            return found;
        }

        function open(status) {
            const controller = generatorProbe.makeStatus(status ? JSON.stringify(status) : "");
            const view = createTemporaryObject(statusView, screen, {controller: controller});
            verify(view);
            screens.show(view);
            tryVerify(() => !controller.loading);
            waitForRendering(view);
            return view;
        }

        function status(state, remaining, extra) {
            return Object.assign({status: state, statusUpdatedAt: "2026-12-16T10:00:00Z",
                                  remainingGenerateActions: remaining, canCreateLesson: true}, extra || {});
        }

        function test_aCompletedJobOffersItsLessonAndANewGeneration() {
            const view = open(status("Completed", 4, {lesson: {title: "En el mercado", description: "",
                learningLang: "es", knownLang: "en", questions: []}}));
            const texts = labels(view, []);
            for (const line of ["Generating lesson status: Completed", "Remaining lesson generate actions quota: 4"])
                verify(texts.includes(line), texts.join("; "));
            verify(texts.includes(view.controller.detailLines[0]), texts.join("; "));
            verify(!texts.some(text => text.includes("2026-12-16T10:00:00Z")), "a raw UTC stamp: " + texts.join("; "));
            verify(named(view, "Generate new lesson"));
            verify(!named(view, "Upgrade account"));
            mouseClick(named(view, "Edit generated lesson"));
            tryVerify(() => generatorProbe.calls().includes("editor En el mercado"), 1000,
                      generatorProbe.calls().join("; "));
        }

        function test_noGenerationsLeftOffersTheUpgrade() {
            const view = open(status("Failed", 0, {errorMessage: "The model did not answer."}));
            const texts = labels(view, []);
            verify(texts.includes("Reason: The model did not answer."), texts.join("; "));
            verify(texts.includes("Please upgrade your account to generate more lessons!"), texts.join("; "));
            verify(!named(view, "Generate new lesson"));
            mouseClick(named(view, "Upgrade account"));
            verify(generatorProbe.calls().includes("upgrade"));
        }

        function test_aServerThatCannotGenerateSaysSoAndOffersNoNextStep() {
            const view = open(status("None", 10, {generationAvailable: false}));
            const texts = labels(view, []);
            verify(texts.includes("Lesson generation is not configured on this server."), texts.join("; "));
            verify(texts.includes("Remaining lesson generate actions quota: 10"), texts.join("; "));
            verify(!named(view, "Generate new lesson"));
            verify(!named(view, "Upgrade account"));
            verify(!texts.includes("Please upgrade your account to generate more lessons!"), texts.join("; "));
            verify(named(view, "Back"));
        }

        function test_aRunningJobShowsItsProgressAndNoQuota() {
            const view = open(status("Processing", 4, {topic: "Food", learningLang: "es", knownLang: "en"}));
            const texts = labels(view, []);
            verify(texts.includes("Topic: Food"), texts.join("; "));
            verify(texts.includes("es <-> en"), texts.join("; "));
            verify(named(view, "Generating"), "the progress bar");
            verify(!texts.some(text => text.startsWith("Remaining")), texts.join("; "));
            verify(!named(view, "Generate new lesson") && !named(view, "Upgrade account"));
            verify(named(view, "Back"));
        }

        function test_aFailedPictureUploadIsSaidOnTheScreen() {
            const view = open(status("Processing", 4, {topic: "Food", learningLang: "es", knownLang: "en"}));
            verify(!labels(view, []).some(text => text.includes("picture")), labels(view, []).join("; "));
            generatorProbe.failPictureUpload("The upload address answered 403: expired");
            waitForRendering(view);
            verify(labels(view, []).includes("The picture could not be sent, so this job cannot use it. "
                                             + "Reason: The upload address answered 403: expired"), labels(view, []).join("; "));
        }

        function test_aFailedFetchLeavesTheRefreshButton() {
            const view = open(null);
            verify(generatorProbe.calls().includes(
                "error Failed to get Generator status: Exception: No connection to the backend"),
                generatorProbe.calls().join("; "));
            verify(named(view, "Refresh"));
            verify(named(view, "Back"));
            mouseClick(named(view, "Back"));
            verify(generatorProbe.calls().includes("closed"));
        }
    }
}
