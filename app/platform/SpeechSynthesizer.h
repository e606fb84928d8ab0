#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvalo {

/// The operating system's speech synthesiser.
class SpeechSynthesizer {
public:
    using VoiceAttributes = std::map<std::string, std::string>;

    virtual ~SpeechSynthesizer() = default;

    /// Language names as "xx-YY".
    virtual QCoro::Task<std::vector<std::string>> languages() = 0;
    virtual QCoro::Task<> setLanguage(std::string language) = 0;
    /// Voices of the current language; each holds at least "name" and "locale".
    virtual QCoro::Task<std::vector<VoiceAttributes>> voices() = 0;
    /// Rate from 0.1 (slow) to 1.0 (fast); 0.5 is the engine's normal speed.
    virtual QCoro::Task<> setRate(double rate) = 0;
    virtual QCoro::Task<> setVoice(VoiceAttributes voice) = 0;
    /// The voice that speaks now, with "name" and "locale" as voices() gives them: the language's
    /// default until setVoice. Empty when the engine cannot tell.
    virtual QCoro::Task<VoiceAttributes> currentVoice() = 0;
    /// Starts saying `text`; the completion handler runs when it has been said.
    virtual QCoro::Task<> speak(std::string text) = 0;
    virtual QCoro::Task<> stop() = 0;
    /// Replaces the handler told, on the UI thread, that speaking has ended.
    virtual void setCompletionHandler(std::function<void()> handler) = 0;
};

} // namespace orvalo
