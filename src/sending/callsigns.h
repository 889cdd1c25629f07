// Made-up amateur-radio callsigns in the form the partner station of a simulated contact has:
// letter, letter, digit, letter, letter, letter.
#pragma once

#include <string>
#include <string_view>

// 'L' a letter A-Z, 'D' a digit 0-9.
inline constexpr std::string_view callsignPattern = "LLDLLL";

// One callsign, drawn with the program's random generator.
std::string makeCallsign();
