#pragma once

#include <QObject>

#include <string>

namespace orvalo {
// The meta-object of namespace orvalo: enums that views read are declared with Q_ENUM_NS.
Q_NAMESPACE

/// What the speech controller is doing; it never speaks and listens at once.
enum class MouthAndEarsState { Initializing, Stopped, Listening, Speaking };
Q_ENUM_NS(MouthAndEarsState)

/// "MouthAndEarsState." followed by the value's name.
std::string toString(MouthAndEarsState state);

} // namespace orvalo
