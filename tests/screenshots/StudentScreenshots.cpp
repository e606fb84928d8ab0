// Renders student mode into PNG files: the real view and controller over
// speech devices, lessons and progress in memory, driven through a lesson.
//
//   orvalo-student-screenshots OUT_DIR
//
// scripts/screenshots.sh runs it under Xvfb with Mesa in the Material style.

#include "SaveShot.h"
#include "StudentScreenProbe.h"
#include "support/PracticeEventOf.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace orvalo;
using namespace orvalo::test;

namespace {

// A state the screen never reaches ends the run: a picture of the wrong state is worse than none.
void awaitState(const std::function<bool()>& condition, const char* what) {
    if (!QTest::qWaitFor(condition, 10000)) {
        std::fprintf(stderr, "never reached: %s\n", what);
        std::exit(1);
    }
}

// Waits until `sentence` has been said and the screen listens for the answer.
void reach(StudentScreenProbe& student, const QString& sentence) {
    awaitState([&] { return student.lastSaid() == sentence; }, qPrintable(sentence));
    student.finishSpeaking();
    awaitState([&] { return student.listening(); }, "listening");
}

void shoot(QQuickView& view, const QDir& folder, const char* name) {
    if (!saveShot(view, folder.filePath(QString::fromLatin1(name) + ".png")))
        std::exit(1);
}

// The focus frame the main view draws around the control the keyboard is on.
void addFocusFrame(QQuickView& view) {
    QQmlComponent frame(view.engine());
    frame.setData("import Orvalo\nFocusFrame {}", QUrl());
    auto* item = qobject_cast<QQuickItem*>(frame.create());
    if (!item) {
        std::fprintf(stderr, "no focus frame: %s\n", qPrintable(frame.errorString()));
        std::exit(1);
    }
    item->setParent(view.rootObject());
    item->setParentItem(view.rootObject());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    StudentScreenProbe student;
    student.setAssetsRoot(QCoreApplication::applicationDirPath()); // the build copies assets/ beside the programs
    student.setTimings(InteractiveTalkTimings{}); // the balloon flies as long as for a learner
    // "Do you like cats?" chosen by hand two days ago is due: the lesson choice offers a review.
    auto practice = std::make_shared<RecordedPractice>();
    Lesson animals;
    animals.title = "Animals";
    animals.description = "Zwierzęta";
    practice->record(practiceEventOf(animals.makeUniqueId(), "Do you like cats?", AnswerWay::SelectedByHand,
                  QDateTime(QDate(2026, 12, 14), QTime(9, 0))));
    student.setPractice(practice);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    InteractiveTalkWidgetController* screen = student.makeScreen();
    view.setInitialProperties({{"controller", QVariant::fromValue(screen)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orvalo/InteractiveTalkWidget.qml")));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    screen->show(view.rootObject());

    reach(student, QStringLiteral("Good morning."));
    shoot(view, folder, "student-greeting");
    student.say(QStringLiteral("Good Morning"));
    reach(student, QStringLiteral("How are you?"));
    student.say(QStringLiteral("thank you I'm goat"));
    awaitState([&] { return !screen->nearMiss().isEmpty(); }, "a near miss");
    shoot(view, folder, "student-near-miss");
    student.say(QStringLiteral("thank you im good"));
    reach(student, QStringLiteral("Great! What do you want to talk about?"));
    shoot(view, folder, "student-lesson-choice");
    student.say(QStringLiteral("animals"));
    reach(student, QStringLiteral("Do you like cats?"));
    shoot(view, folder, "student-question");
    const QVariantList cards = screen->answers();
    for (int card = 0; card < cards.size(); ++card)
        if (cards[card].toMap()["learning"].toString() == QStringLiteral("yes"))
            screen->showAnswer(card);
    QTest::qWait(300);
    shoot(view, folder, "student-answer-revealed");
    student.say(QStringLiteral("yes"));
    QTest::qWait(700); // the balloon on its way up
    shoot(view, folder, "student-accepted");
    reach(student, QStringLiteral("Great! What do you want to talk about?"));
    shoot(view, folder, "student-progress"); // the lesson's summary, and the lesson offered again with its new percentage
    student.setProgressSaveFailure("No connection to the backend");
    student.say(QStringLiteral("animals"));
    reach(student, QStringLiteral("Do you like cats?"));
    student.say(QStringLiteral("no"));
    reach(student, QStringLiteral("Great! What do you want to talk about?"));
    shoot(view, folder, "student-progress-unsent"); // the second run's save failed: it waits on this computer

    // By keyboard: the cards are one Tab stop, and the frame shows the card the keys act on.
    addFocusFrame(view);
    view.rootObject()->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view, Qt::Key_Down);
    QTest::qWait(300);
    shoot(view, folder, "student-keyboard-focus");
    return 0;
}
