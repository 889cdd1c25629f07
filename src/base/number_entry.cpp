/*
 * Gathers digits as text, echoing them after each key, and only converts and limits the number
 * once the loop has ended. Esc returns from inside the loop, before field is written.
 */
#include "base/number_entry.h"

#include <algorithm>
#include <string>

#include "platform/keyboard.h"
#include "platform/text_console.h"

namespace {

bool isDigit(int key) {
    return key >= '0' && key <= '9';
}

int valueOf(const std::string& digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

bool readNumber(std::int16_t& field, const NumberEntry& entry) {
    std::string digits;
    for (;;) {
        const int key = readKey();
        if (key == keyEsc) return false;
        if (key == keyEnter) break;
        if (key == keyExtended) {
            // The second code of an extended key is used up here; left in the buffer, it could be
            // taken for a digit or Enter on the next turn.
            readKey();
        } else if (isDigit(key)) {
            if (static_cast<int>(digits.size()) < entry.maxDigits) digits.push_back(char(key));
        } else if (key == keyBackspace && entry.clearWidth > 0 && !digits.empty()) {
            digits.pop_back();
            writeAt(entry.clearColumn, entry.row, std::string(entry.clearWidth, ' '));
        }
        writeAt(entry.column, entry.row, digits);
        if (entry.endsWhenFull && static_cast<int>(digits.size()) == entry.maxDigits) break;
    }
    field = static_cast<std::int16_t>(std::clamp(valueOf(digits), entry.minValue, entry.maxValue));
    return true;
}
