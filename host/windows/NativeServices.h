#pragma once

#include "OrvaloEngine.h"

namespace orvalo {

/// The native halves of the app's platform services. Each is registered with
/// the registrar the engine gives for its plugin name; one that fails is
/// logged and left out, and the start goes on.
class NativeServices {
public:
    static void registerAll(OrvaloEngineRef engine);
};

} // namespace orvalo
