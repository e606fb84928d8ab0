/*
 * Ties listening to the application state. listen records how to start listening and either runs
 * it at once or defers it while the application is hidden or suspended. applicationStateChanged
 * stops a listening mouth on the way to the background and calls the recorded start again on
 * return to Qt::ApplicationActive. The _listenOnReturn flag links the two paths.
 */
#include "ForegroundListening.h"

#include "Async/DetachedTask.h"
#include "MouthAndEars.h"
#include "Support/Log.h"

#include <QMetaEnum>

namespace orvalo {
namespace {

std::string nameOf(Qt::ApplicationState state) {
    // Gives the enumerator's key, such as "ApplicationHidden", for the log.
    return QMetaEnum::fromType<Qt::ApplicationState>().valueToKey(state);
}

} // namespace

bool ForegroundListening::isInBackground(Qt::ApplicationState state) {
    return state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
}

void ForegroundListening::listen(std::function<void()> start) {
    // Stored even when started at once, so a later return from the background can restart the same
    // way.
    _start = std::move(start);
    // Before any state change has been reported, _state is empty and listening starts immediately.
    if (_state && isInBackground(*_state)) {
        log("Not listening: the application is " + nameOf(*_state));
        _listenOnReturn = true;
        return;
    }
    _start();
}

void ForegroundListening::applicationStateChanged(Qt::ApplicationState state, MouthAndEars& mouth) {
    _state = state;
    if (isInBackground(state)) {
        // A mouth that is not listening has nothing to stop, and the flag is left as it was.
        if (mouth.state != MouthAndEarsState::Listening)
            return;
        log("The application is " + nameOf(state) + ": listening stops");
        _listenOnReturn = true;
        // shared_from_this keeps the mouth alive until the detached stop completes.
        startDetached(mouth.stopListening(), "Stopping listening in the background", mouth.shared_from_this());
    } else if (state == Qt::ApplicationActive && _listenOnReturn) {
        // The flag is cleared before the speaking check, so a held-back start is dropped when the
        // mouth is speaking or initializing.
        _listenOnReturn = false;
        // Speaking ends in listening of its own; Listening here is the stop still under way.
        if (mouth.state == MouthAndEarsState::Speaking || mouth.state == MouthAndEarsState::Initializing)
            return;
        log("The application is active again: listening starts again");
        _start();
    }
}

} // namespace orvalo
