// Rounding used by every timing and speed figure: to the nearest integer, halves away from zero.
#pragma once

#include <cmath>

inline int nearest(double x) {
    return static_cast<int>(std::lround(x));
}
