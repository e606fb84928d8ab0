#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo {

/// The controller of ConfirmationDialog.qml and ErrorDialog.qml: the texts
/// shown and how the dialog was closed.
class DialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showConfirmationDialog and showErrorDialog")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    /// The text of the button that says no ("Cancel" unless the caller chose another).
    Q_PROPERTY(QString rejectText READ rejectText CONSTANT)

public:
    DialogController(QString title, QString message, QString rejectText = QStringLiteral("Cancel"),
                     QObject* parent = nullptr);

    const QString& title() const { return _title; }
    const QString& message() const { return _message; }
    const QString& rejectText() const { return _rejectText; }

    /// The dialog closed, by its "Yes" button (`accepted`) or any other way.
    /// Only the first call counts.
    Q_INVOKABLE void finish(bool accepted);

signals:
    void finished(bool accepted);

private:
    QString _title;
    QString _message;
    QString _rejectText;
    bool _finished = false;
};

} // namespace orvalo
