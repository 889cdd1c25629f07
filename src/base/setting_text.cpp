#include "base/setting_text.h"

std::string number(int value) {
    return std::to_string(value);
}

std::string onOff(bool on) {
    return on ? "on" : "off";
}

std::string onOffField(bool on) {
    return on ? "on " : "off";
}
