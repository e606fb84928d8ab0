#pragma once

#include "AppServices.h"
#include "Navigator.h"
#include "Screen.h"
#include "LessonEditor/PictureUploadReport.h"
#include "crudl/LessonCrud.h"
#include "TalkStateMachine/ReviewAgenda.h"
#include "crudl/PracticeHistory.h"

#include <functional>
#include <string>

namespace orvalo {

/// Makes the app's screens with their controllers and wires their buttons to
/// the navigator: the routes "/" (mode selection) and "/profile", and the
/// screens they open: student mode, and teacher mode's lesson selector,
/// editor and lesson generator (status and form), and the progress.
class AppScreens {
public:
    /// `signedOut` runs when the user signs out or deletes the account.
    AppScreens(AppServices services, Navigator& navigator, std::function<void()> signedOut);

    /// Registers "/" and "/profile" with the navigator.
    void addRoutes();

    Screen modeSelection();
    Screen profile();
    Screen changePassword();
    /// Also opened by teacher mode when the backend refuses more lessons.
    Screen upgradeAccount();
    Screen studentMode(const std::string& learningLang, const std::string& knownLang);
    Screen teacherMode(const std::string& learningLang, const std::string& knownLang);
    Screen lessonEditor(LessonPtr lesson);
    Screen generatorStatus(const std::string& learningLang, const std::string& knownLang);
    /// `pictureUploads`: shared with the status screen that opens the form.
    Screen lessonGenerator(const std::string& learningLang, const std::string& knownLang,
                           std::shared_ptr<PictureUploadReport> pictureUploads);
    /// The pair's progress, from the signed-in account's history brought up to date.
    /// Throws orvalo::Exception when nobody is signed in.
    Screen progress(const std::string& learningLang, const std::string& knownLang);

    /// Pushes a screen from a button's handler; a screen that cannot be shown is logged.
    void open(Screen screen);
    /// Puts a screen in the top one's place, from a button's handler; one that cannot be shown is logged.
    void replace(Screen screen);

    const AppServices& services() const { return _services; }

    /// The signed-in account's practice history: one per account, kept while
    /// that account stays signed in, shared by every screen that opens meanwhile.
    /// Throws orvalo::Exception when nobody is signed in.
    std::shared_ptr<PracticeLog> practiceLog();

private:
    void _show(QQuickItem* (Navigator::*show)(Screen), Screen screen);
    std::shared_ptr<PracticeHistory> _history();
    /// Brings the history up to date for the screen opening; a failure is logged.
    void _refreshPractice();
    /// Opens the pair's progress from a button's handler; a progress that cannot be shown is logged.
    void _openProgress(const std::string& learningLang, const std::string& knownLang);
    /// The progress of the pair the mode selection shows: the stored languages, or its first-start choice.
    void _openProgressOfChosenPair();
    /// What the signed-in account's history leaves due; none, logged, without one.
    std::shared_ptr<const ReviewAgenda> _reviewAgenda();
    /// Each screen gets its own, so one screen's pending loads never reach another.
    std::shared_ptr<LessonRepository> _lessons() const;
    /// Each screen gets its own, bound to its view by the navigator.
    static std::shared_ptr<ScreenDialogs> _dialogs();

    AppServices _services;
    Navigator& _navigator;
    std::function<void()> _signedOut;
    std::shared_ptr<PracticeHistory> _practice;
    /// Whose history `_practice` is.
    std::string _practiceAccount;
};

} // namespace orvalo
