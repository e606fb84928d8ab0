/*
 * Groups voices by the part of their name before the first plus sign and keeps the groups in
 * first-seen order. Lookups work in both directions: from a voice to its group and variant
 * indices, and from indices back to a voice. Both directions scan linearly, and voices are matched
 * by pointer.
 */
#include "TtsVoiceGroups.h"

#include <algorithm>

namespace orvalo {
namespace {

// speech-dispatcher joins a base voice and its variant with a plus sign.
constexpr char kVariantSeparator = '+';

QString baseNameOf(const TtsVoice& voice) {
    // Without a separator, find returns npos and substr(0, npos) keeps the whole name, so a base
    // voice and its variants get the same group name.
    return QString::fromStdString(voice.name.substr(0, voice.name.find(kVariantSeparator)));
}

bool isVariant(const TtsVoice& voice) { return voice.name.find(kVariantSeparator) != std::string::npos; }

QString variantNameOf(const TtsVoice& voice) {
    // Everything after the first plus sign, so "a+b+c" gives "b+c".
    return isVariant(voice) ? QString::fromStdString(voice.name.substr(voice.name.find(kVariantSeparator) + 1))
                            : QStringLiteral("Standard");
}

} // namespace

TtsVoiceGroups::TtsVoiceGroups(const std::vector<TtsVoicePtr>& voices) {
    for (const auto& voice : voices) {
        const QString base = baseNameOf(*voice);
        auto group = std::find_if(_groups.begin(), _groups.end(), [&base](const Group& g) { return g.name == base; });
        if (group == _groups.end())
            group = _groups.insert(_groups.end(), Group{base, {}});
        // A base voice goes to the front, so it comes first even when listed after its variants.
        // Two base voices with the same name both go to the front, the later one first. A group
        // without a base voice starts with its first variant, which is what chooseVoice picks for
        // it.
        if (isVariant(*voice))
            group->voices.push_back(voice);
        else
            group->voices.insert(group->voices.begin(), voice);
    }
}

QStringList TtsVoiceGroups::names() const {
    QStringList names;
    for (const auto& group : _groups)
        names.append(group.name);
    return names;
}

QStringList TtsVoiceGroups::variantNames(int group) const {
    QStringList names;
    if (group < 0 || group >= static_cast<int>(_groups.size()))
        return names;
    for (const auto& voice : _groups[static_cast<std::size_t>(group)].voices)
        names.append(variantNameOf(*voice));
    return names;
}

TtsVoiceGroups::Place TtsVoiceGroups::placeOf(const TtsVoicePtr& voice) const {
    if (!voice)
        return {};
    for (std::size_t group = 0; group < _groups.size(); ++group) {
        const auto& voices = _groups[group].voices;
        // Pointer comparison: a voice with equal attributes from another list is not found.
        const auto found = std::find(voices.begin(), voices.end(), voice);
        if (found != voices.end())
            return {static_cast<int>(group), static_cast<int>(found - voices.begin())};
    }
    return {};
}

TtsVoicePtr TtsVoiceGroups::voiceAt(Place place) const {
    if (place.group < 0 || place.group >= static_cast<int>(_groups.size()))
        return nullptr;
    const auto& voices = _groups[static_cast<std::size_t>(place.group)].voices;
    // Negative or too-large indices yield null instead of throwing, which lets callers pass
    // indices from the view unchecked.
    if (place.variant < 0 || place.variant >= static_cast<int>(voices.size()))
        return nullptr;
    return voices[static_cast<std::size_t>(place.variant)];
}

} // namespace orvalo
