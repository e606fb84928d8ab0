/*
 * Reads every voice of every speech-dispatcher output module through libspeechd, and indexes the
 * voices by name and by spoken language. read opens one connection, switches it to each module in
 * turn and collects that module's voices. reading runs read on a thread-pool thread and shares one
 * future among its callers, returning an Exception as a value of the result. Each index keeps the
 * first voice for its key, and the language list keeps the order in which the languages first
 * appear.
 */
#include "SpeechDispatcherVoiceList.h"

#include <QtConcurrent>

#include <libspeechd.h>

#include <cstdlib>
#include <optional>

namespace orvalo {
namespace {

// Owning wrappers release the connection and libspeechd's arrays on every exit, throws included.
struct ConnectionCloser {
    void operator()(SPDConnection* connection) const { spd_close(connection); }
};
using Connection = std::unique_ptr<SPDConnection, ConnectionCloser>;

struct ModulesFreer {
    void operator()(char** modules) const { free_spd_modules(modules); }
};

struct VoicesFreer {
    void operator()(SPDVoice** voices) const { free_spd_voices(voices); }
};

std::string textOrEmpty(const char* text) { return text ? text : ""; }

Connection connect() {
    char* error = nullptr;
    // Opened in single mode with autospawn set to 1; on failure libspeechd hands back a message in
    // error, which is freed below.
    Connection connection(spd_open2("orvalo", "voices", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error));
    if (!connection) {
        // Copied before it is freed; a null message gives an empty reason.
        const std::string reason = textOrEmpty(error);
        std::free(error);
        throw Exception("Cannot reach speech-dispatcher to list its voices: " + reason);
    }
    return connection;
}

} // namespace

SpeechDispatcherVoiceList::SpeechDispatcherVoiceList(std::vector<SpeechDispatcherVoice> voices)
    : _voices(std::move(voices)) {
    for (std::size_t i = 0; i < _voices.size(); ++i) {
        // A duplicate name keeps the index of its first voice.
        _indexByName.try_emplace(_voices[i].name(), i);
        // A language joins _spokenLanguages only when its key is new, so each appears once, in the
        // order first seen.
        if (_firstIndexBySpokenLanguage.try_emplace(_voices[i].spokenLanguage(), i).second)
            _spokenLanguages.push_back(_voices[i].spokenLanguage());
    }
}

SpeechDispatcherVoiceList SpeechDispatcherVoiceList::read() {
    const Connection connection = connect();
    const std::unique_ptr<char*, ModulesFreer> modules(spd_list_modules(connection.get()));
    std::vector<SpeechDispatcherVoice> voices;
    // A null module list counts as no modules, giving an empty voice list rather than an error.
    for (char** module = modules.get(); module && *module; ++module) {
        // Voices are listed for the current output module, so each module is selected first; a
        // refusal ends the whole reading.
        if (spd_set_output_module(connection.get(), *module) != 0)
            throw Exception(std::string("speech-dispatcher refuses its own output module ") + *module);
        const std::unique_ptr<SPDVoice*, VoicesFreer> listed(spd_list_synthesis_voices(connection.get()));
        for (SPDVoice** voice = listed.get(); voice && *voice; ++voice)
            voices.emplace_back(textOrEmpty((*voice)->name), textOrEmpty((*voice)->language),
                                textOrEmpty((*voice)->variant));
    }
    return SpeechDispatcherVoiceList(std::move(voices));
}

QFuture<SpeechDispatcherVoiceList::Reading> SpeechDispatcherVoiceList::reading() {
    static std::optional<QFuture<Reading>> shared;
    // A failed reading is started again on the next call; one that is still running or has
    // succeeded is shared.
    const bool failed = shared && shared->isFinished() && std::holds_alternative<Exception>(shared->result());
    if (!shared || failed) {
        // read() runs on Qt's global thread pool, and an Exception it throws becomes a value of
        // Reading.
        shared = QtConcurrent::run([]() -> Reading {
            try {
                return std::make_shared<const SpeechDispatcherVoiceList>(read());
            } catch (const Exception& failure) {
                return failure;
            }
        });
    }
    return *shared;
}

const SpeechDispatcherVoice* SpeechDispatcherVoiceList::named(const std::string& name) const {
    const auto found = _indexByName.find(name);
    // The pointer points into _voices and stays valid as long as this list lives.
    return found == _indexByName.end() ? nullptr : &_voices[found->second];
}

const SpeechDispatcherVoice* SpeechDispatcherVoiceList::firstSpeaking(const std::string& spokenLanguage) const {
    const auto found = _firstIndexBySpokenLanguage.find(spokenLanguage);
    return found == _firstIndexBySpokenLanguage.end() ? nullptr : &_voices[found->second];
}

} // namespace orvalo
