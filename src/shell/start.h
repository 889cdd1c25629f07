// The start sequence: settings, parameter file, Morse table, title, main menu. Never returns:
// the program ends through the exit report.
#pragma once

[[noreturn]] void runProgram();
