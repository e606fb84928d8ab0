#pragma once

#include "SpeechSynthesizer.h"

#include <QLocale>
#include <QTextToSpeech>

#include <memory>

namespace orvalo {

/// The controller's rate 0.1–1.0 on Qt's −1…1 scale, 0.5 being the engine's
/// normal speed: qt = (rate − 0.5) × 2, so 0.1 → −0.8 and 1.0 → 1.
double qtSpeechRate(double rate);

/// A locale as the synthesiser's language name "xx-YY" (language and territory codes).
std::string languageName(const QLocale& locale);

/// The system synthesiser through Qt TextToSpeech (on Linux its "speechd"
/// engine, speech-dispatcher with espeak-ng).
class QtSpeechSynthesizer : public SpeechSynthesizer {
public:
    explicit QtSpeechSynthesizer(const QString& engine = QStringLiteral("speechd"));

    QCoro::Task<std::vector<std::string>> languages() override;
    QCoro::Task<> setLanguage(std::string language) override;
    QCoro::Task<std::vector<VoiceAttributes>> voices() override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setVoice(VoiceAttributes voice) override;
    QCoro::Task<> speak(std::string text) override;
    QCoro::Task<> stop() override;
    void setCompletionHandler(std::function<void()> handler) override;

private:
    void _requireWorkingEngine() const;

    std::unique_ptr<QTextToSpeech> _speech;
    std::function<void()> _completion;
    QTextToSpeech::State _lastState = QTextToSpeech::Ready;
};

} // namespace orvalo
