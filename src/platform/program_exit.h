#pragma once

// Ends the program with an exit code; the screen keeps what was written last.
[[noreturn]] void exitProgram(int code);
