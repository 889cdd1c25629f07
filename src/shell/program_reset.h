// The reset of every subsystem's state, which only the top may do: it reaches every folder.
#pragma once

// Puts every program-wide variable back to its value before start-up.
void resetProgramState();
