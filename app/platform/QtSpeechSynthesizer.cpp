/*
 * Drives Qt's speechd text-to-speech engine, but names languages and voices by speech-dispatcher's
 * own voice list. That list is read in the background, and the methods that name languages or
 * voices await it. A Qt voice is matched to its speech-dispatcher entry by name, and that entry
 * gives the language it speaks; Qt's locale is used only for voices the list lacks. Choosing a
 * language sets Qt's locale first and then picks a voice, because setting the locale also changes
 * the voice. A state-change handler turns the engine's leaving Speaking into a call of the
 * completion handler.
 */
#include "QtSpeechSynthesizer.h"

#include "Support/Exception.h"

#include <QCoro/QCoroFuture>
#include <QVoice>

namespace orvalo {
namespace {

/// What the voice speaks by speech-dispatcher's list; by Qt's locale for a voice the list lacks.
std::string spokenLanguageOf(const QVoice& voice, const SpeechDispatcherVoiceList& known) {
    // For a name listed twice, named() gives the first voice of that name.
    const SpeechDispatcherVoice* listed = known.named(voice.name().toStdString());
    return listed ? listed->spokenLanguage() : languageName(voice.locale());
}

} // namespace

double qtSpeechRate(double rate) { return std::clamp((rate - 0.5) * 2.0, -1.0, 1.0); }

// For example, a Portuguese locale in Brazil gives "pt-BR".
std::string languageName(const QLocale& locale) {
    return (QLocale::languageToCode(locale.language()) + "-" + QLocale::territoryToCode(locale.territory()))
        .toStdString();
}

QtSpeechSynthesizer::QtSpeechSynthesizer() : _speech(std::make_unique<QTextToSpeech>(QStringLiteral("speechd"))) {
    // The engine itself is the context object, so the lambda is no longer called once _speech is
    // destroyed with this object.
    QObject::connect(_speech.get(), &QTextToSpeech::stateChanged, _speech.get(), [this](QTextToSpeech::State state) {
        // Speaking has ended when the engine leaves Speaking, normally or with an error.
        const bool ended = _lastState == QTextToSpeech::Speaking &&
                           (state == QTextToSpeech::Ready || state == QTextToSpeech::Error);
        // Kept for the next change, since the signal carries only the new state; a move to Ready
        // or Error that does not come from Speaking calls nothing.
        _lastState = state;
        if (ended && _completion)
            _completion();
    });
}

// Only the Error state is refused; any other state passes.
void QtSpeechSynthesizer::_requireWorkingEngine() const {
    if (_speech->state() == QTextToSpeech::Error)
        throw Exception("The speech synthesiser does not work: " + _speech->errorString().toStdString());
}

QCoro::Task<std::shared_ptr<const SpeechDispatcherVoiceList>> QtSpeechSynthesizer::_dispatcherVoices() {
    // Every call awaits the one future obtained when this object was made, so after it finishes
    // the list returns at once, and a failed reading is thrown again on every call.
    auto reading = _dispatcherVoicesReading;
    const SpeechDispatcherVoiceList::Reading outcome = co_await reading;
    // The variant holds either the list or the Exception caught on the reading thread; it is
    // thrown here, on the caller's side.
    if (const auto* failure = std::get_if<Exception>(&outcome))
        throw *failure;
    co_return std::get<std::shared_ptr<const SpeechDispatcherVoiceList>>(outcome);
}

QCoro::Task<std::vector<std::string>> QtSpeechSynthesizer::languages() {
    // Checked before the list is awaited, so a broken engine fails even when speech-dispatcher's
    // list could be read.
    _requireWorkingEngine();
    const auto known = co_await _dispatcherVoices();
    // The languages come in the order in which their first voice appears in the list.
    co_return std::vector(known->spokenLanguages());
}

QCoro::Task<> QtSpeechSynthesizer::setLanguage(std::string language) {
    const auto known = co_await _dispatcherVoices();
    // Looked up by spoken language, not by Qt locale, so "pt-PT" finds the first voice that
    // resolves to Portugal.
    const SpeechDispatcherVoice* first = known->firstSpeaking(language);
    if (!first)
        throw Exception("The speech synthesiser has no language " + language);
    // Qt's locale also chooses a voice, which may speak another language filed under the same locale.
    _speech->setLocale(first->qtLocale());
    // Must come after setLocale, because setting the locale replaces the voice; throws when Qt
    // offers no voice of that name speaking that language.
    _useVoice(first->name(), language, *known);
}

QCoro::Task<std::vector<SpeechSynthesizer::VoiceAttributes>> QtSpeechSynthesizer::voices() {
    const auto known = co_await _dispatcherVoices();
    std::vector<VoiceAttributes> found;
    // Qt's available voices depend on the locale last set; each is labelled with the language it
    // speaks.
    for (const QVoice& voice : _speech->availableVoices())
        found.push_back({{"name", voice.name().toStdString()}, {"locale", spokenLanguageOf(voice, *known)}});
    co_return found;
}

QCoro::Task<> QtSpeechSynthesizer::setRate(double rate) {
    _speech->setRate(qtSpeechRate(rate));
    co_return;
}

QCoro::Task<> QtSpeechSynthesizer::setVoice(VoiceAttributes wanted) {
    const auto known = co_await _dispatcherVoices();
    // Both the name and the spoken language must match one of Qt's available voices.
    _useVoice(wanted["name"], wanted["locale"], *known);
}

QCoro::Task<SpeechSynthesizer::VoiceAttributes> QtSpeechSynthesizer::currentVoice() {
    const auto known = co_await _dispatcherVoices();
    const QVoice voice = _speech->voice();
    // An empty name means no voice has been chosen, so empty attributes are returned instead of a
    // locale.
    if (voice.name().isEmpty())
        co_return VoiceAttributes{};
    co_return VoiceAttributes{{"name", voice.name().toStdString()}, {"locale", spokenLanguageOf(voice, *known)}};
}

void QtSpeechSynthesizer::_useVoice(const std::string& name, const std::string& language,
                                    const SpeechDispatcherVoiceList& known) {
    for (const QVoice& voice : _speech->availableVoices()) {
        // A matching name is not enough: that voice must also resolve to the wanted spoken
        // language.
        if (voice.name().toStdString() == name && spokenLanguageOf(voice, known) == language) {
            _speech->setVoice(voice);
            return;
        }
    }
    throw Exception("The speech synthesiser has no voice " + name + " speaking " + language);
}

QCoro::Task<> QtSpeechSynthesizer::speak(std::string text) {
    _requireWorkingEngine();
    // Returns once Qt accepts the text; the end of speech is reported through the completion
    // handler.
    _speech->say(QString::fromStdString(text));
    co_return;
}

QCoro::Task<> QtSpeechSynthesizer::stop() {
    _speech->stop();
    co_return;
}

void QtSpeechSynthesizer::setCompletionHandler(std::function<void()> handler) { _completion = std::move(handler); }

std::string QtSpeechSynthesizer::voiceName() const { return _speech->voice().name().toStdString(); }

} // namespace orvalo
