#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvalo {

/// The controller of PlaceholderScreen.qml, which stands for a mode screen
/// that is not part of the app yet: its title and what it would have opened.
class PlaceholderScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main frame")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    PlaceholderScreenController(QString title, QString text, QObject* parent = nullptr);

    const QString& title() const { return _title; }
    const QString& text() const { return _text; }

private:
    QString _title;
    QString _text;
};

} // namespace orvalo
