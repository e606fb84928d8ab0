#include "QtSpeechSynthesizer.h"

#include "Support/Exception.h"

#include <QVoice>

namespace orvalo {

double qtSpeechRate(double rate) { return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0); }

std::string languageName(const QLocale& locale) {
    return (QLocale::languageToCode(locale.language()) + "-" + QLocale::territoryToCode(locale.territory()))
        .toStdString();
}

QtSpeechSynthesizer::QtSpeechSynthesizer(const QString& engine)
    : _speech(std::make_unique<QTextToSpeech>(engine)) {
    QObject::connect(_speech.get(), &QTextToSpeech::stateChanged, _speech.get(), [this](QTextToSpeech::State state) {
        // Speaking has ended when the engine leaves Speaking, normally or with an error.
        const bool ended = _lastState == QTextToSpeech::Speaking &&
                           (state == QTextToSpeech::Ready || state == QTextToSpeech::Error);
        _lastState = state;
        if (ended && _completion)
            _completion();
    });
}

void QtSpeechSynthesizer::_requireWorkingEngine() const {
    if (_speech->state() == QTextToSpeech::Error)
        throw Exception("The speech synthesiser does not work: " + _speech->errorString().toStdString());
}

QCoro::Task<std::vector<std::string>> QtSpeechSynthesizer::languages() {
    _requireWorkingEngine();
    std::vector<std::string> names;
    for (const QLocale& locale : _speech->availableLocales())
        names.push_back(languageName(locale));
    co_return names;
}

QCoro::Task<> QtSpeechSynthesizer::setLanguage(std::string language) {
    for (const QLocale& locale : _speech->availableLocales()) {
        if (languageName(locale) == language) {
            _speech->setLocale(locale);
            co_return;
        }
    }
    throw Exception("The speech synthesiser has no language " + language);
}

QCoro::Task<std::vector<SpeechSynthesizer::VoiceAttributes>> QtSpeechSynthesizer::voices() {
    std::vector<VoiceAttributes> found;
    for (const QVoice& voice : _speech->availableVoices())
        found.push_back({{"name", voice.name().toStdString()}, {"locale", languageName(voice.locale())}});
    co_return found;
}

QCoro::Task<> QtSpeechSynthesizer::setRate(double rate) {
    _speech->setRate(qtSpeechRate(rate));
    co_return;
}

QCoro::Task<> QtSpeechSynthesizer::setVoice(VoiceAttributes wanted) {
    for (const QVoice& voice : _speech->availableVoices()) {
        if (voice.name().toStdString() == wanted["name"] && languageName(voice.locale()) == wanted["locale"]) {
            _speech->setVoice(voice);
            co_return;
        }
    }
    throw Exception("The speech synthesiser has no voice " + wanted["name"]);
}

QCoro::Task<> QtSpeechSynthesizer::speak(std::string text) {
    _requireWorkingEngine();
    _speech->say(QString::fromStdString(text));
    co_return;
}

QCoro::Task<> QtSpeechSynthesizer::stop() {
    _speech->stop();
    co_return;
}

void QtSpeechSynthesizer::setCompletionHandler(std::function<void()> handler) { _completion = std::move(handler); }

} // namespace orvalo
