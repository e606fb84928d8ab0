#pragma once

#include "GeneratorPicture.h"
#include "PictureUploadReport.h"

#include "Async/ScreenController.h"
#include "Async/Sleep.h"
#include "LessonModel/GenerateLessonRequest.h"
#include "crudl/FileUploader.h"
#include "crudl/LessonGeneratorRepo.h"
#include "platform/PicturePicker.h"

#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace orvalo {

/// The controller of LessonGeneratorWidget.qml, the form that asks the backend
/// to generate a lesson: topic, vocabulary, grammar, idioms, the numbers of
/// questions and answers, and one optional picture; then prepare → upload →
/// start. The author's entries stay after a failed attempt.
class LessonGeneratorWidgetController : public ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the teacher-mode screens")
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY topicChanged)
    Q_PROPERTY(QString vocabulary READ vocabulary WRITE setVocabulary NOTIFY vocabularyChanged)
    Q_PROPERTY(QString grammar READ grammar WRITE setGrammar NOTIFY grammarChanged)
    Q_PROPERTY(QString idioms READ idioms WRITE setIdioms NOTIFY idiomsChanged)
    Q_PROPERTY(int numQuestions READ numQuestions NOTIFY numQuestionsChanged)
    Q_PROPERTY(int numAnswers READ numAnswers NOTIFY numAnswersChanged)
    /// The selected picture for the thumbnail; empty when none is selected.
    Q_PROPERTY(QUrl pictureUrl READ pictureUrl NOTIFY pictureChanged)
    /// Why the selected picture cannot be sent; empty when it can (or none is selected).
    Q_PROPERTY(QString pictureProblems READ pictureProblems NOTIFY pictureChanged)

public:
    struct Services {
        std::shared_ptr<LessonGeneratorRepo> generator;
        std::shared_ptr<FileUploader> uploader;
        std::shared_ptr<PicturePicker> picturePicker;
        std::shared_ptr<ScreenDialogs> dialogs;
        Sleep sleep;
        /// Where a failed upload is told; the status screen shows it.
        std::shared_ptr<PictureUploadReport> pictureUploads;
    };

    static constexpr int kMinTopicLength = 5;
    static constexpr auto kBeforeStart = std::chrono::seconds(1);
    static inline const QString kPictureTopic = QStringLiteral("Use lesson topic, vocabulary and grammar from the image.");

    LessonGeneratorWidgetController(std::string learningLang, std::string knownLang, Services services,
                                    QObject* parent = nullptr);

    QString topic() const { return QString::fromStdString(_request.topic); }
    QString vocabulary() const { return QString::fromStdString(_request.vocabulary); }
    QString grammar() const { return QString::fromStdString(_request.grammar); }
    QString idioms() const { return QString::fromStdString(_request.idioms); }
    int numQuestions() const { return static_cast<int>(_request.numQuestions); }
    int numAnswers() const { return static_cast<int>(_request.numAnswers); }
    QUrl pictureUrl() const;
    QString pictureProblems() const;
    const GenerateLessonRequest& request() const { return _request; }

    void setTopic(const QString& text);
    void setVocabulary(const QString& text);
    void setGrammar(const QString& text);
    void setIdioms(const QString& text);
    /// A slider's position, rounded to the nearest whole number.
    Q_INVOKABLE void slideNumQuestions(double position);
    Q_INVOKABLE void slideNumAnswers(double position);

    /// The picture button.
    Q_INVOKABLE void pickPicture();
    /// "Generate!".
    Q_INVOKABLE void generate();
    /// "Back": nothing is sent.

    QCoro::Task<> _selectImage();
    QCoro::Task<> _generate();
    /// The form's error lines, each ending with a line break; empty when it may be sent.
    QString formErrors() const;

signals:
    void topicChanged();
    void vocabularyChanged();
    void grammarChanged();
    void idiomsChanged();
    void numQuestionsChanged();
    void numAnswersChanged();
    void pictureChanged();

private:
    /// Logged and told to `report` for the status screen: a failed upload does not stop the start.
    static QCoro::Task<> uploadFile(std::shared_ptr<FileUploader> uploader, std::shared_ptr<PictureUploadReport> report,
                                    int request, QString path, QUrl url);
    void setText(std::string& field, const QString& text, void (LessonGeneratorWidgetController::*changed)());

    GenerateLessonRequest _request;
    std::optional<QString> _picturePath;
    Services _services;
};

} // namespace orvalo
