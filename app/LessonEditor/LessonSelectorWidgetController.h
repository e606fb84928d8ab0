#pragma once

#include "Async/ScreenController.h"
#include "LessonModel/Lesson.h"
#include "crudl/LessonCrud.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of LessonSelectorWidget.qml, teacher mode's first screen:
/// the lessons of one language pair (the backend's, then the shipped ones),
/// and the ways to add, edit, delete, reload and generate them.
class LessonSelectorWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    /// One map per shown lesson: "title", "description" and "stored" (on the
    /// backend, so it can be deleted; starter lessons are not).
    Q_PROPERTY(QVariantList lessons READ lessons NOTIFY lessonsChanged)
    /// Whether the backend lets the user create another lesson.
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)

public:
    struct Actions {
        /// Opens the lesson editor on the record; completes when the editor has gone.
        std::function<QCoro::Task<>(LessonPtr)> openEditor;
        /// Opens the generator for the pair; completes when it (or what replaced it) has gone.
        std::function<QCoro::Task<>()> openGenerator;
        std::function<void()> openUpgradeAccount;
    };

    /// The first load starts when the screen is shown.
    LessonSelectorWidgetController(std::string learningLang, std::string knownLang,
                                   std::shared_ptr<LessonRepository> lessons, std::shared_ptr<ScreenDialogs> dialogs,
                                   Actions actions, QObject* parent = nullptr);

    QVariantList lessons() const;
    bool canCreate() const { return _canCreate; }
    const std::vector<LessonPtr>& shownLessons() const { return _shownLessons; }

    /// "Refresh" and the pull-down gesture.
    Q_INVOKABLE void refresh();
    /// "Add": the editor on a new lesson, or the upgrade screen when no more may be created.
    Q_INVOKABLE void onAddLessonClicked();
    Q_INVOKABLE void editLesson(int row);
    Q_INVOKABLE void deleteLesson(int row);
    /// "Generate with AI".
    Q_INVOKABLE void generate();

    /// Loads the pair's lessons. Of loads that overlap, the one started last is
    /// shown: an older reply arriving later is dropped.
    QCoro::Task<> _refreshLessons();
    QCoro::Task<> askToDelete(LessonPtr lesson);
    /// Runs a screen opened from here and reloads when it has gone.
    QCoro::Task<> reloadAfter(QCoro::Task<> screen);

signals:
    void lessonsChanged();
    void canCreateChanged();

protected:
    void onShown() override { refresh(); }

private:
    std::string _learningLang;
    std::string _knownLang;
    std::shared_ptr<LessonRepository> _lessons;
    Actions _actions;
    std::vector<LessonPtr> _shownLessons;
    bool _canCreate = false;
    int _loadsStarted = 0;
};

} // namespace orvalo
