// Ends the program: saves the settings, reports the practice minutes with a verdict, keys 73.
#pragma once

#include <string>

int practiceMinutes(int practiceSeconds);  // rounded; a wrapped negative sum is 0
std::string practiceVerdict(int minutes);  // CP437

[[noreturn]] void exitReport();
