/*
 * Holds the generator form in a GenerateLessonRequest whose languages are fixed at construction.
 * Each setter writes one field through setAndNotify with that field's change signal. Picking a
 * picture stores its path and fills an empty topic. Generating checks formErrors, asks for
 * confirmation, then asks the backend to prepare a job. That call names the picture's file and
 * must return one upload address per file. The uploads then run on their own, the job starts after
 * kBeforeStart, and the screen closes. An upload failure never stops the start; it goes to the
 * shared PictureUploadReport.
 */
#include "LessonGeneratorWidgetController.h"

#include "Async/DetachedTask.h"
#include "Async/NotifyingSetter.h"
#include "LessonModel/JsonText.h"
#include "Support/Exception.h"
#include "Support/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

namespace orvalo {
namespace {

// An error page can be long: the line on the status screen keeps its start.
constexpr qsizetype kShownBodyChars = 160;

// Our backend answers {"message": ...}; other stores answer with text or a page.
QString bodyText(const QByteArray& body) {
    // Starts from the raw UTF-8 body and replaces it with the JSON "message" only when the body
    // parses as an object with a string there.
    QString text = QString::fromUtf8(body);
    try {
        const Json json = parseJsonObjectText(body.toStdString());
        if (const auto message = json.find("message"); message != json.end() && message->is_string())
            text = QString::fromStdString(message->get<std::string>());
    } catch (const std::exception&) {
        // Not ours: shown as it came.
    }
    // Whitespace runs collapse to single spaces. A 200-character result is cut to its first 160
    // characters plus an ellipsis.
    text = text.simplified();
    return text.size() > kShownBodyChars ? text.left(kShownBodyChars) + QChar(0x2026) : text;
}

// Gives, for example, "The upload address answered 403: Access denied", or only the status part
// when the body is empty.
QString refusalText(const FileUploader::Reply& reply) {
    const QString body = bodyText(reply.body);
    return QStringLiteral("The upload address answered %1").arg(reply.statusCode) +
           (body.isEmpty() ? QString() : QStringLiteral(": ") + body);
}

} // namespace

LessonGeneratorWidgetController::LessonGeneratorWidgetController(std::string learningLang, std::string knownLang,
                                                                 Services services, QObject* parent)
    : ScreenController(services.dialogs, parent), _services(std::move(services)) {
    // The languages have no setters and stay as given for every attempt.
    _request.learningLang = std::move(learningLang);
    _request.knownLang = std::move(knownLang);
}

QUrl LessonGeneratorWidgetController::pictureUrl() const {
    return _picturePath ? QUrl::fromLocalFile(*_picturePath) : QUrl();
}

// Trimmed for the view. formErrors uses the untrimmed text so that each line keeps its line break.
QString LessonGeneratorWidgetController::pictureProblems() const {
    return _picturePath ? GeneratorPicture(*_picturePath).problems().trimmed() : QString();
}

void LessonGeneratorWidgetController::setText(std::string& field, const QString& text,
                                              void (LessonGeneratorWidgetController::*changed)()) {
    setAndNotify(this, field, text.toStdString(), changed);
}

void LessonGeneratorWidgetController::setTopic(const QString& text) {
    setText(_request.topic, text, &LessonGeneratorWidgetController::topicChanged);
}
void LessonGeneratorWidgetController::setVocabulary(const QString& text) {
    setText(_request.vocabulary, text, &LessonGeneratorWidgetController::vocabularyChanged);
}
void LessonGeneratorWidgetController::setGrammar(const QString& text) {
    setText(_request.grammar, text, &LessonGeneratorWidgetController::grammarChanged);
}
void LessonGeneratorWidgetController::setIdioms(const QString& text) {
    setText(_request.idioms, text, &LessonGeneratorWidgetController::idiomsChanged);
}

// A position of 4.5 becomes 5 and 4.49 becomes 4.
void LessonGeneratorWidgetController::slideNumQuestions(double position) {
    setAndNotify(this, _request.numQuestions, std::llround(position),
                 &LessonGeneratorWidgetController::numQuestionsChanged);
}
void LessonGeneratorWidgetController::slideNumAnswers(double position) {
    setAndNotify(this, _request.numAnswers, std::llround(position), &LessonGeneratorWidgetController::numAnswersChanged);
}

void LessonGeneratorWidgetController::pickPicture() { startDetached(_selectImage(), "Choosing a picture"); }
void LessonGeneratorWidgetController::generate() { startDetached(_generate(), "Generating a lesson"); }
// If the picker throws, the failure is logged and the current picture is kept. A result with no
// path replaces the stored path, which clears the picture.
QCoro::Task<> LessonGeneratorWidgetController::_selectImage() {
    QPointer<LessonGeneratorWidgetController> self(this);
    const auto picker = _services.picturePicker;
    std::optional<QString> picked;
    try {
        picked = co_await picker->pick();
    } catch (const std::exception& failure) {
        log("Choosing a picture failed: " + describeFailure(failure));
        co_return;
    }
    if (!self)
        co_return;
    self->_picturePath = std::move(picked);
    // The topic is filled only when empty, so typed text is never overwritten. The filled text is
    // long enough to pass the kMinTopicLength check.
    if (self->_picturePath && self->_request.topic.empty())
        self->setTopic(kPictureTopic);
    emit self->pictureChanged();
}

// The topic length is counted in UTF-16 code units of the QString.
QString LessonGeneratorWidgetController::formErrors() const {
    QString lines;
    if (topic().size() < kMinTopicLength)
        lines += QStringLiteral("topic is missing or too short\n");
    if (_picturePath)
        lines += GeneratorPicture(*_picturePath).problems();
    return lines;
}

// The services are copied so the error dialogs can still run after the controller is destroyed.
QCoro::Task<> LessonGeneratorWidgetController::_generate() {
    QPointer<LessonGeneratorWidgetController> self(this);
    const Services services = _services;
    if (const QString errors = formErrors(); !errors.isEmpty()) {
        co_await services.dialogs->showError(QStringLiteral("Form is incomplete."),
                                             QStringLiteral("Please fix following errors:\n") + errors);
        co_return;
    }
    const bool confirmed = co_await services.dialogs->confirm(
        QStringLiteral("Are you sure you want to start generating? It may take several minutes to generate a lesson, "
                       "please be patient."),
        QStringLiteral("Are you sure you want to start generating?"));
    if (!confirmed || !self)
        co_return;

    // The number returned here goes to each upload of this attempt, which hands it to fail if the
    // upload goes wrong.
    const int uploadRequest = services.pictureUploads->begin();
    // Works on a snapshot of the form, so edits made during the awaits do not reach this request.
    GenerateLessonRequest request = self->_request;
    const std::optional<QString> picturePath = self->_picturePath;
    GenerateLessonPrepareRequest prepareRequest;
    if (picturePath)
        prepareRequest.filesToUpload.push_back(QFileInfo(*picturePath).fileName().toStdString());
    std::string failure;
    try {
        const auto prepared = co_await services.generator->prepare(prepareRequest);
        // The id goes into the snapshot that will be started and also into the form, if the form
        // still exists.
        request.generateId = prepared->generateId;
        if (self)
            self->_request.generateId = prepared->generateId;
        // With no picture both counts are 0. With one picture, the loop below runs only when
        // exactly one address came back, so the path it uses is always set.
        if (prepared->uploadUrls.size() != prepareRequest.filesToUpload.size())
            throw Exception("Can't upload files.");
        // The uploads are not awaited. The job starts after kBeforeStart whether or not they have
        // finished.
        for (const std::string& url : prepared->uploadUrls)
            startDetached(uploadFile(services.uploader, services.pictureUploads, uploadRequest, *picturePath,
                                     QUrl(QString::fromStdString(url))),
                          "Uploading a picture");
        co_await services.sleep(kBeforeStart);
        co_await services.generator->start(request);
    } catch (const std::exception& caught) {
        failure = describeFailure(caught);
    }
    // On failure the form stays open with the author's entries. The dialog uses the copied
    // services, so it appears even if the controller is gone.
    if (!failure.empty()) {
        log("Generating a lesson failed: " + failure);
        co_await services.dialogs->showError(QStringLiteral("Failed to Generate lesson"), QString::fromStdString(failure));
        co_return;
    }
    if (!self)
        co_return;
    // The info message goes through showError and must be dismissed before the form closes.
    co_await services.dialogs->showError(
        QStringLiteral("Lesson generation in progress"),
        QStringLiteral("Lesson generation in progress. It may take a few minutes to complete."));
    if (self)
        self->close();
}

// Takes every argument by value and no controller pointer, so it keeps running after the form
// closes.
QCoro::Task<> LessonGeneratorWidgetController::uploadFile(std::shared_ptr<FileUploader> uploader,
                                                          std::shared_ptr<PictureUploadReport> report, int request,
                                                          QString path, QUrl url) {
    log("Uploading " + path.toStdString());
    QString reason;
    try {
        QFile file(path);
        // A file that cannot be opened throws into the same catch and is reported like a refused
        // upload.
        if (!file.open(QIODevice::ReadOnly))
            throw Exception("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
        const FileUploader::Reply reply =
            co_await uploader->put(url, file.readAll(), GeneratorPicture::mimeTypeOf(path).toUtf8());
        // Only status 200 counts as success. Any other code, such as 201 or 403, is reported with
        // the reply's text.
        if (reply.statusCode == 200) {
            log("Upload successful!");
            co_return;
        }
        log("Upload failed: " + std::to_string(reply.statusCode) + " - " + reply.body.toStdString());
        reason = refusalText(reply);
    } catch (const std::exception& caught) {
        log("Error uploading file: " + describeFailure(caught));
        reason = QString::fromStdString(failureMessage(caught));
    }
    // Reached only after a failure, with the reason from the reply or from the exception.
    report->fail(request, reason);
}

} // namespace orvalo
