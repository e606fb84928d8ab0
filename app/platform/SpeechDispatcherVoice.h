#pragma once

#include <QLocale>

#include <string>

namespace orvalo {

/// One voice as speech-dispatcher lists it, and the language it really speaks.
class SpeechDispatcherVoice {
public:
    /// `language` is speech-dispatcher's code ("pt", "pt-BR", "en-GB-X-RP"); `variant` is "none" for a base voice.
    SpeechDispatcherVoice(std::string name, std::string language, std::string variant);

    const std::string& name() const { return _name; }
    /// The language spoken as "xx-YY" (the synthesiser's language names). The territory is the code's region;
    /// for a bare code ("pt") the territory the voice's name gives ("Portuguese (Portugal)"), else the
    /// language's most usual one. Qt's own locale for a bare "pt" is Brazil, which is not what the voice speaks.
    const std::string& spokenLanguage() const { return _spokenLanguage; }
    /// The locale Qt's speech-dispatcher plugin files the voice under (its language, "_" and its variant).
    QLocale qtLocale() const;

private:
    std::string _name;
    std::string _language;
    std::string _variant;
    std::string _spokenLanguage;
};

} // namespace orvalo
