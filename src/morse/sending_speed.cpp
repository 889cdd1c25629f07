/*
 * Takes both figures from one unrounded rate: 112 characters in 60 seconds give 112 and 22.
 */
#include "morse/sending_speed.h"

#include "platform/nearest.h"

SendingSpeed sendingSpeed(long long characters, long long seconds) {
    const double cpm = 60.0 * double(characters) / double(seconds);
    return {nearest(cpm), nearest(cpm / 5)};
}
