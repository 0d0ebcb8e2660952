#pragma once

#include <utility>

namespace marrowby {

// Stores `value` in `field` and emits `changed` on `object` only when the value differs (by the
// value's own equality). Observed model properties notify only on a real change.
template <typename Object, typename T, typename U>
bool assignIfChanged(Object* object, T& field, U&& value, void (Object::*changed)()) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    emit(object->*changed)();
    return true;
}

} // namespace marrowby
