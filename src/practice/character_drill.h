// Instant character recognition: one character at a time at the character speed, typed at
// once; a wrong or missing answer shows and sends the character again, and it comes back
// sooner. The reaction time runs from the end of the character's last element to the key.
#pragma once

void characterDrill();
