#pragma once

#include "TtsVoice.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvalo {

/// The voices of a language grouped by base voice. speech-dispatcher lists each of
/// espeak-ng's variants as a voice of its own named "<base voice>+<variant>"
/// ("Spanish (Spain)+Adam"), dozens per language; a group holds a base voice and
/// its variants, the base voice first, the rest in list order.
class TtsVoiceGroups {
public:
    /// Where a voice is: its group and its place among the group's variants; -1, -1 for none.
    struct Place {
        int group = -1;
        int variant = -1;
        bool operator==(const Place&) const = default;
    };

    explicit TtsVoiceGroups(const std::vector<TtsVoicePtr>& voices);

    /// One name per group, the base voice's, in the order of the groups' first voices.
    QStringList names() const;
    /// The group's variants by their own names ("Adam"), "Standard" for the base voice;
    /// empty for a group that does not exist.
    QStringList variantNames(int group) const;
    /// Where `voice` is; -1, -1 for null or a voice of no group (voices compare by identity).
    Place placeOf(const TtsVoicePtr& voice) const;
    /// The voice at `place`, or null when there is none.
    TtsVoicePtr voiceAt(Place place) const;

private:
    struct Group {
        QString name;
        std::vector<TtsVoicePtr> voices;
    };

    std::vector<Group> _groups;
};

} // namespace orvalo
