/*
 * Works out which language a speech-dispatcher voice speaks, as "xx-YY". It uses the region in the
 * voice's BCP 47 code; when there is none, the territory its name gives in parentheses; and
 * failing both, Qt's usual territory for the language. The result is computed once, in the
 * constructor. qtLocale separately rebuilds the locale Qt's plugin files the voice under, from the
 * raw code and variant.
 */
#include "SpeechDispatcherVoice.h"

#include <QHash>
#include <QStringList>

namespace orvalo {
namespace {

// Two letters ("GB") or three digits ("419"), the two forms a BCP 47 region takes; a four-letter
// script subtag does not qualify.
bool isRegionSubtag(const QString& subtag) {
    const bool letters = subtag.size() == 2 && subtag[0].isLetter() && subtag[1].isLetter();
    const bool digits = subtag.size() == 3 && subtag[0].isDigit() && subtag[1].isDigit() && subtag[2].isDigit();
    return letters || digits;
}

/// The region of a BCP 47 code ("GB" in "en-GB-X-RP", "419" in "es-419"), or nothing.
QString regionOf(const QStringList& subtags) {
    // The search starts after the language subtag: "en-GB-X-RP" gives "GB" at index 1, while
    // "en-X-RP" stops at "X" and gives nothing.
    for (qsizetype i = 1; i < subtags.size() && subtags[i].size() > 1; ++i) { // a singleton starts the extensions
        if (isRegionSubtag(subtags[i]))
            return subtags[i].toUpper();
    }
    return {};
}

/// A territory the voice's name gives in parentheses, by its English name: "Portugal" in
/// "Portuguese (Portugal)+Annie"; nothing for "English (America)", which names no territory of Qt's.
QString territoryNamedIn(const std::string& voiceName) {
    // Built once, on first use: each of Qt's territories by its English name, e.g. "Portugal".
    static const QHash<QString, QLocale::Territory> territoriesByName = [] {
        QHash<QString, QLocale::Territory> byName;
        for (int territory = QLocale::AnyTerritory + 1; territory <= QLocale::LastTerritory; ++territory) {
            const auto value = static_cast<QLocale::Territory>(territory);
            byName.insert(QLocale::territoryToString(value), value);
        }
        return byName;
    }();
    const QString name = QString::fromStdString(voiceName);
    const qsizetype open = name.indexOf(u'(');
    // close is searched for after open; with no "(", open + 1 is 0 and the open < 0 check below
    // refuses the name.
    const qsizetype close = name.indexOf(u')', open + 1);
    if (open < 0 || close < 0)
        return {};
    // Each comma-separated part is tried, and a part that names no territory is skipped.
    for (const QString& part : name.mid(open + 1, close - open - 1).split(u',')) {
        const auto found = territoriesByName.constFind(part.trimmed());
        if (found != territoriesByName.cend())
            return QLocale::territoryToCode(found.value());
    }
    return {};
}

std::string spokenLanguageOf(const std::string& code, const std::string& voiceName) {
    const QStringList subtags = QString::fromStdString(code).split(u'-');
    const QString languageSubtag = subtags.front().toLower();
    // An unknown language subtag keeps its lowercased text instead of a Qt code, and gets no
    // default territory.
    const QLocale::Language language = QLocale::codeToLanguage(languageSubtag);
    const bool known = language != QLocale::AnyLanguage;
    QString territory = regionOf(subtags);
    if (territory.isEmpty())
        territory = territoryNamedIn(voiceName);
    // For a bare "pt" whose name gives no territory, the territory of Qt's default locale for
    // Portuguese is used.
    if (territory.isEmpty() && known)
        territory = QLocale::territoryToCode(QLocale(language).territory());
    const QString languageCode = known ? QLocale::languageToCode(language) : languageSubtag;
    // An unknown language with no region in its code or name gives the subtag alone, without
    // "-YY".
    return (territory.isEmpty() ? languageCode : languageCode + u'-' + territory).toStdString();
}

} // namespace

SpeechDispatcherVoice::SpeechDispatcherVoice(std::string name, std::string language, std::string variant)
    : _name(std::move(name)), _language(std::move(language)), _variant(std::move(variant)),
      _spokenLanguage(spokenLanguageOf(_language, _name)) {}

QLocale SpeechDispatcherVoice::qtLocale() const {
    // A variant of "none" adds no suffix, so ("pt", "none") gives "pt"; any other variant is
    // joined with "_".
    const std::string localeName = _variant == "none" ? _language : _language + "_" + _variant;
    return QLocale(QString::fromStdString(localeName));
}

} // namespace orvalo
