#pragma once

#include <utility>

namespace orvalo {

/// Sets a controller's `field` to `value` and emits `changed` only when the
/// value really changes, so that views redraw only what changed.
template <class Owner, class Field, class Value>
void setAndNotify(Owner* owner, Field& field, Value&& value, void (Owner::*changed)()) {
    if (field == value)
        return;
    field = std::forward<Value>(value);
    emit(owner->*changed)();
}

} // namespace orvalo
