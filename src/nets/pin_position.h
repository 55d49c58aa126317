#pragma once
// A pin's position in die units, before it is taken to a gcell: the centre
// of its node's outline plus the pin's offset, rounded half up to a whole
// database unit.

#include <cmath>

#include "Tarvo.h"

struct DiePoint {
    double x, y;
};

inline DiePoint pinPosition(const Shape& outline, const Pin& pin) {
    return {std::floor(((outline.width * 0.5 + outline.lowerLeftX) + pin.offsetX) + 0.5),
            std::floor(((outline.height * 0.5 + outline.lowerLeftY) + pin.offsetY) + 0.5)};
}
