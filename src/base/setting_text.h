// How settings read on the screens: numbers in their shortest form, switches as on or off.
#pragma once

#include <string>

std::string number(int value);
// A figure with a fixed number of decimals, rounded (3.456 with 2: "3.46").
std::string decimals(double value, int count);
std::string onOff(bool on);       // "on" or "off"
std::string onOffField(bool on);  // "on " or "off": three columns, so "on" covers an "off"
