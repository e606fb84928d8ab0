#pragma once

#include "OvASR/ModelDownload.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace orvalo {

/// The controller of ModelDownloadDialog.qml: offers the speech recognition
/// model when it is not installed, downloads it with progress and a way to
/// cancel, and says why and how to install it by hand when that fails. The
/// dialog ends with finished(true) once the model is installed, finished(false)
/// when the user declines or closes it.
class ModelDownloadDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showModelDownloadDialog")
    Q_PROPERTY(Stage stage READ stage NOTIFY stageChanged)
    /// What the model is, its size, where it comes from and where it goes.
    Q_PROPERTY(QString offerText READ offerText CONSTANT)
    /// 0 to 1; negative while the size is unknown or the archive is checked.
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    /// e.g. "12.3 MB of 208.0 MB · 4.5 MB/s · 40 s left", or the stage.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    /// Why the download failed, naming the address and the error.
    Q_PROPERTY(QString failureText READ failureText NOTIFY stageChanged)
    /// How to install the model without this dialog.
    Q_PROPERTY(QString manualStepsText READ manualStepsText CONSTANT)

public:
    enum class Stage { Offer, Downloading, Failed };
    Q_ENUM(Stage)

    using DownloadFactory =
        std::function<std::shared_ptr<ModelDownload>(ModelDownload::ProgressHandler onProgress)>;

    /// `source` and `modelFolder` are shown to the user; `makeDownload` makes
    /// the download that installs from the one into the other.
    ModelDownloadDialogController(QUrl source, QString modelFolder, DownloadFactory makeDownload,
                                  QObject* parent = nullptr);
    ~ModelDownloadDialogController() override;

    Stage stage() const { return _stage; }
    QString offerText() const;
    double fraction() const;
    QString progressText() const;
    QString failureText() const { return _failureText; }
    QString manualStepsText() const;

    /// "Download" or "Try again".
    Q_INVOKABLE void download();
    /// "Cancel" while downloading: back to the offer, the part kept for the next try.
    Q_INVOKABLE void cancel();
    /// "Not now", "Close" or the dialog dismissed: ends without a model.
    Q_INVOKABLE void decline();

signals:
    void stageChanged();
    void progressChanged();
    void finished(bool installed);

private:
    QCoro::Task<> _download();
    void _setStage(Stage stage);

    QUrl _source;
    QString _modelFolder;
    DownloadFactory _makeDownload;
    std::shared_ptr<ModelDownload> _running;
    Stage _stage = Stage::Offer;
    ModelDownloadProgress _progress;
    QString _failureText;
    bool _finished = false;
};

} // namespace orvalo
