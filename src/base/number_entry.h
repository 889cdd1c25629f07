// The one number entry of the program's dialogues: digits only, up to a number of digits,
// Enter accepts, Esc keeps the old value, the result limited silently to a range.
#pragma once

#include <cstdint>

struct NumberEntry {
    int column = 1;  // the typed digits are written here, on row
    int row = 1;
    int maxDigits = 3;  // a further digit is dropped
    int minValue = 0;   // the accepted number is limited to minValue..maxValue
    int maxValue = 999;
    bool endsWhenFull = false;  // the entry ends by itself with its last digit, without Enter
    // Backspace removes the last digit and blanks clearWidth cells from clearColumn; with a
    // clearWidth of 0 Backspace is ignored like any other key.
    int clearColumn = 1;
    int clearWidth = 0;
};

// Reads keys until Enter, Esc or (endsWhenFull) the last digit. On acceptance field gets the
// typed number (an empty entry counts as 0) limited to the range, and the result is true; on Esc
// field keeps its value and the result is false. Extended keys are read whole and ignored.
bool readNumber(std::int16_t& field, const NumberEntry& entry);
