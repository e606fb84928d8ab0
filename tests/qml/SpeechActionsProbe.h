#pragma once

#include "MouthAndEars/MouthAndEarsConfigWidgetController.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace orvalo::test {

/// Makes voice and speed dialog controllers for QML tests and records what
/// their actions were started with. The actions never complete, as with a
/// synthesiser that does not answer.
class SpeechActionsProbe : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList speeds READ speeds NOTIFY speedsChanged)
    Q_PROPERTY(QStringList voices READ voices NOTIFY voicesChanged)
    Q_PROPERTY(QVariantList listeningChoices READ listeningChoices NOTIFY listeningChoicesChanged)

public:
    using QObject::QObject;

    QVariantList speeds() const { return _speeds; }
    QStringList voices() const { return _voices; }
    QVariantList listeningChoices() const { return _listeningChoices; }

    /// A controller over voices named `voiceNames`, showing the one at
    /// `currentVoice` (-1: none) and `speed`, listening only while the learner
    /// speaks. Owned by the probe; forgets earlier recordings.
    Q_INVOKABLE orvalo::MouthAndEarsConfigWidgetController* makeController(const QStringList& voiceNames,
                                                                           int currentVoice, double speed);

signals:
    void speedsChanged();
    void voicesChanged();
    void listeningChoicesChanged();

private:
    QVariantList _speeds;
    QStringList _voices;
    QVariantList _listeningChoices;
};

} // namespace orvalo::test
