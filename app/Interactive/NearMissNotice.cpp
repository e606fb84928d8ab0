/*
 * Turns a near miss, the accepted variant closest to a spoken answer with its word-by-word
 * alignment, into the map the student screen's view reads. forView builds one entry per aligned
 * word for the visual marks, plus one sentence for screen readers to which marksInWords appends
 * the differences grouped by kind. Every visible text is looked up under the "NearMissNotice"
 * translation context.
 */
#include "NearMissNotice.h"

#include <QCoreApplication>
#include <QStringList>
#include <QVariantList>

namespace orvalo {
namespace {

// All strings here are translated under the "NearMissNotice" context, so the translation files
// must list them under that name.
QString tr(const char* text) {
    return QCoreApplication::translate("NearMissNotice", text);
}

QString markName(WordMark mark) {
    switch (mark) {
    case WordMark::Same:
        return QStringLiteral("same");
    case WordMark::Missing:
        return QStringLiteral("missing");
    case WordMark::Extra:
        return QStringLiteral("extra");
    case WordMark::Different:
        return QStringLiteral("different");
    }
    // Reached only by a value outside the four marks, which then gets an empty mark name.
    return {};
}

// "; different: Voy (you said boy), a (you said the); missing: hoy": the marks in words, for screen
// readers.
QString marksInWords(const std::vector<AlignedWord>& alignment) {
    // Words keep their alignment order inside each group, and the groups are written as different,
    // missing, extra; an empty group adds nothing, so an all-same alignment gives an empty string.
    QStringList different;
    QStringList missing;
    QStringList extra;
    for (const auto& word : alignment) {
        const QString expected = QString::fromStdString(word.expected);
        const QString heard = QString::fromStdString(word.heard);
        if (word.mark == WordMark::Different)
            different << tr("%1 (you said %2)").arg(expected, heard);
        else if (word.mark == WordMark::Missing)
            missing << expected;
        else if (word.mark == WordMark::Extra)
            extra << heard;
    }
    const QString separator = QStringLiteral(", ");
    QString marks;
    if (!different.isEmpty())
        marks += tr("; different: %1").arg(different.join(separator));
    if (!missing.isEmpty())
        marks += tr("; missing: %1").arg(missing.join(separator));
    if (!extra.isEmpty())
        marks += tr("; extra: %1").arg(extra.join(separator));
    return marks;
}

} // namespace

QVariantMap NearMissNotice::forView(const ClosestVariant& nearMiss, const QString& heard) {
    QVariantList words;
    for (const auto& word : nearMiss.alignment) {
        // An extra word is shown as heard and every other mark shows the variant's word, so the
        // list reads as the variant with the extra words put in place.
        const std::string& shown = word.mark == WordMark::Extra ? word.heard : word.expected;
        words.append(QVariantMap{{"text", QString::fromStdString(shown)},
                                 {"mark", markName(word.mark)},
                                 {"heard", QString::fromStdString(word.heard)}});
    }
    // Trimmed once so that the "heard" field and the spoken sentence carry the same text.
    const QString heardText = heard.trimmed();
    const QString spoken =
        tr("Almost: %1 — you said %2").arg(QString::fromStdString(nearMiss.variant), heardText) +
        marksInWords(nearMiss.alignment);
    return {{"words", words}, {"heard", heardText}, {"spoken", spoken}};
}

} // namespace orvalo
