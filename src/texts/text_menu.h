// The text menu: texts to copy, coded texts and the verification of a copy.
#pragma once

// Runs the chosen operations until Esc; lastKey then holds a space, so that the calling menu
// does not act on the Esc.
void runTextMenu();
