#pragma once

#include "SpeechDispatcherVoice.h"
#include "Support/Exception.h"

#include <QFuture>

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace orvalo {

/// speech-dispatcher's voices of every output module, as it lists them itself, with the
/// languages they speak: Qt's plugin keeps only a locale per voice, which loses what a
/// bare code such as "pt" (Portugal) or a region Qt lacks such as "en-029" meant.
class SpeechDispatcherVoiceList {
public:
    using Reading = std::variant<std::shared_ptr<const SpeechDispatcherVoiceList>, Exception>;

    explicit SpeechDispatcherVoiceList(std::vector<SpeechDispatcherVoice> voices);

    /// Asks speech-dispatcher (at $SPEECHD_ADDRESS or its usual address, started if need be) on
    /// the calling thread: seconds with espeak-ng's thousands of voices. Throws orvalo::Exception
    /// when speech-dispatcher cannot be reached.
    static SpeechDispatcherVoiceList read();
    /// read() on a worker thread, once per process: every caller gets the same reading, and
    /// a failed one is tried again by the next call. UI thread only.
    static QFuture<Reading> reading();

    /// The languages spoken, each once, in speech-dispatcher's order of their first voices.
    const std::vector<std::string>& spokenLanguages() const { return _spokenLanguages; }
    /// The first voice of that name, or null.
    const SpeechDispatcherVoice* named(const std::string& name) const;
    /// The first voice speaking `spokenLanguage`, or null.
    const SpeechDispatcherVoice* firstSpeaking(const std::string& spokenLanguage) const;

private:
    std::vector<SpeechDispatcherVoice> _voices;
    std::vector<std::string> _spokenLanguages;
    std::unordered_map<std::string, std::size_t> _indexByName;
    std::unordered_map<std::string, std::size_t> _firstIndexBySpokenLanguage;
};

} // namespace orvalo
