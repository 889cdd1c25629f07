// The program as a test, a benchmark or a fuzz target starts it: every program-wide variable
// back to its value before start-up, an empty screen, no pending file error, the random
// generator seeded alike every time, the Morse table built, the start values and lessons.
#pragma once

class Machine;

void startFreshProgram(Machine& machine);
