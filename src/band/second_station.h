// The second station on the band: a made-up station in a contact of its own, keying its
// phrases at its own speed with a slightly uneven fist.
#pragma once

#include <vector>

// Its transmission as alternating tone and silence lengths in milliseconds, tone first, with
// the pause before it calls again at the end. Drawn from the band's own random generator.
std::vector<int> secondStationKeying();
