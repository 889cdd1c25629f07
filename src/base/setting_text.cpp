/*
 * Converts setting values to text; decimals cuts a figure too long for its fixed buffer instead of
 * writing past it.
 */
#include "base/setting_text.h"

#include <cstdio>

std::string number(int value) {
    return std::to_string(value);
}

std::string decimals(double value, int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", count, value);
    return text;
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string onOffField(bool on) {
    return on ? "on " : "off";
}
