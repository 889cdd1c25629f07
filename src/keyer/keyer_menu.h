// The keyer menu: timing windows, port, options and the decoding run.
#pragma once

#include <cstdint>

void runKeyerMenu();

// A number of up to three digits typed into a field at (inputColumn, row); Backspace blanks
// from clearColumn, Esc gives the field its old value back. Enter or the third digit ends it.
void readSmallNumber(std::int16_t& field, int row, int inputColumn, int clearColumn);
