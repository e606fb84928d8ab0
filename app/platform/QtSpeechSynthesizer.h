#pragma once

#include "SpeechDispatcherVoiceList.h"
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

/// The system synthesiser through Qt TextToSpeech's "speechd" engine
/// (speech-dispatcher with espeak-ng). Languages and voices are named by what
/// speech-dispatcher says each voice speaks, not by the locale Qt files it under:
/// Qt puts both Portuguese voices under Brazil and the Caribbean English one
/// under the United States.
class QtSpeechSynthesizer : public SpeechSynthesizer {
public:
    QtSpeechSynthesizer();

    /// The spoken languages of speech-dispatcher's voices, each once.
    QCoro::Task<std::vector<std::string>> languages() override;
    /// Also chooses the language's first voice, so the default voice speaks that language.
    QCoro::Task<> setLanguage(std::string language) override;
    /// The voices Qt offers for the language set; "locale" is the language each one speaks.
    QCoro::Task<std::vector<VoiceAttributes>> voices() override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setVoice(VoiceAttributes voice) override;
    QCoro::Task<VoiceAttributes> currentVoice() override;
    QCoro::Task<> speak(std::string text) override;
    QCoro::Task<> stop() override;
    void setCompletionHandler(std::function<void()> handler) override;

    /// The voice that speaks now.
    std::string voiceName() const;

private:
    void _requireWorkingEngine() const;
    QCoro::Task<std::shared_ptr<const SpeechDispatcherVoiceList>> _dispatcherVoices();
    /// Makes the voice of that name speaking that language the current one; throws when Qt offers none.
    void _useVoice(const std::string& name, const std::string& language, const SpeechDispatcherVoiceList& known);

    // Read while Qt's engine reads its own list in its constructor.
    QFuture<SpeechDispatcherVoiceList::Reading> _dispatcherVoicesReading = SpeechDispatcherVoiceList::reading();
    std::unique_ptr<QTextToSpeech> _speech;
    std::function<void()> _completion;
    QTextToSpeech::State _lastState = QTextToSpeech::Ready;
};

} // namespace orvalo
