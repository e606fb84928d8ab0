#pragma once

#include "MouthAndEars/MouthAndEars.h"
#include "OvASR/OvASRBuilder.h"
#include "platform/QtSpeechSynthesizer.h"
#include "support/MemoryPreferences.h"
#include "support/SpeechFakes.h"

namespace orvalo::test {

/// The desktop's synthesiser, the given recorder and the real recogniser and
/// voice-activity workers, with preferences in memory and folders of their own.
inline MouthAndEarsServices desktopSpeech(std::shared_ptr<AudioRecorder> recorder, std::shared_ptr<const Clock> clock,
                                          decltype(MouthAndEarsServices::createAsr) createAsr = &OvASRBuilder::createAsr) {
    auto preferences = std::make_shared<MemoryPreferences>();
    return {std::make_shared<QtSpeechSynthesizer>(), std::move(recorder), [preferences] { return preferences; },
            std::make_shared<TempFolders>(), std::move(createAsr), std::move(clock), &OvASRBuilder::createVoiceActivity};
}

} // namespace orvalo::test
