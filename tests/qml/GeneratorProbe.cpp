/*
 * Builds the lesson generator's form and status controllers for QML tests over shared fakes, and
 * merges what those fakes and the controllers' callbacks recorded into one list. Each make call
 * first runs _forget, so calls() and failPictureUpload only reach the fakes of the latest
 * controller. Because the probe keeps the same shared pointers it hands to the controller, it can
 * seed replies before construction and read calls or fail an upload afterwards. Closing either
 * controller appends "closed" to _opened through recordingClose.
 */
#include "GeneratorProbe.h"

#include "ClosingRecorder.h"
#include "crudl/RestErrors.h"
#include "platform/Clock.h"

namespace orvalo::test {
namespace {

// The form's one-second wait before the start ends at once.
Sleep noWait() {
    return [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
}

} // namespace

// Makes new fakes instead of clearing the old ones, so replies queued and calls recorded for an
// earlier controller never show up in the next one's calls().
void GeneratorProbe::_forget() {
    _generator = std::make_shared<FakeGeneratorRepo>();
    _picker = std::make_shared<FakePicturePicker>();
    _dialogs = std::make_shared<FakeScreenDialogs>();
    _pictureUploads = std::make_shared<PictureUploadReport>();
    _opened.clear();
}

LessonGeneratorWidgetController* GeneratorProbe::makeForm(const QString& picturePath) {
    _forget();
    // Seeded before the controller exists, so a prepare made by the form is answered with the id
    // "job-1".
    _generator->prepareReply->generateId = "job-1";
    // One answer is queued for the picker; an empty path is queued as nullopt rather than as an
    // empty path.
    _picker->answers.push_back(picturePath.isEmpty() ? std::nullopt : std::optional(picturePath));
    // The members follow the order of Services: generator repo, a new uploader the probe keeps no
    // handle to, picker, dialogs, sleep, and the upload report that failPictureUpload reaches
    // later.
    LessonGeneratorWidgetController::Services services{
        _generator, std::make_shared<FakeUploader>(), _picker, _dialogs, noWait(), _pictureUploads};
    // The probe is the controller's parent, so the controller is deleted with the probe.
    return recordingClose(new LessonGeneratorWidgetController("es", "en", std::move(services), this), _opened);
}

LessonGeneratorStatusWidgetController* GeneratorProbe::makeStatus(const QString& statusJson) {
    _forget();
    // With an empty statusJson, the one queued status reply carries a RestNoConnectionException
    // and no status.
    if (statusJson.isEmpty())
        _generator->statusReplies.emplace_back(
            nullptr, std::make_exception_ptr(RestNoConnectionException("No connection to the backend")));
    else
        _generator->statusReplies.emplace_back(GenerateLessonStatus::fromJson(Json::parse(statusJson.toStdString())));
    LessonGeneratorStatusWidgetController::Services services{_generator, _dialogs, std::make_shared<SystemClock>(),
                                                             [](std::chrono::milliseconds) {
                                                                 // The requested delay is ignored and every wait
                                                                 // lasts an hour, so within a test no wait between
                                                                 // fetches ends.
                                                                 return QCoro::sleepFor(std::chrono::hours(1));
                                                             },
                                                             _pictureUploads};
    // Records "editor <title>" for an opened lesson, then "generator" and "upgrade"; the generator
    // action is a coroutine that finishes at once.
    LessonGeneratorStatusWidgetController::Actions actions{
        [this](LessonPtr lesson) { _opened.append("editor " + QString::fromStdString(lesson->title)); },
        [this]() -> QCoro::Task<> {
            _opened.append(QStringLiteral("generator"));
            co_return;
        },
        [this] { _opened.append(QStringLiteral("upgrade")); }};
    return recordingClose(new LessonGeneratorStatusWidgetController(std::move(services), std::move(actions), this),
                          _opened);
}

void GeneratorProbe::failPictureUpload(const QString& reason) {
    // Calls begin() on the report shared with the latest controller and fails what it returns with
    // reason.
    _pictureUploads->fail(_pictureUploads->begin(), reason);
}

// Grouped rather than merged by time: every dialog first, then every generator call, then opened
// screens and closes.
QStringList GeneratorProbe::calls() const {
    QStringList recorded;
    for (const std::string& shown : _dialogs->shown)
        recorded.append(QString::fromStdString(shown));
    for (const std::string& call : _generator->calls)
        recorded.append(QString::fromStdString(call));
    return recorded + _opened;
}

} // namespace orvalo::test
