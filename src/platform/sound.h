// The tone generator and the blocking millisecond wait. The machine renders the tone itself,
// so a tone change lands on an exact sample and delayMs() is paced by the sound clock.
#pragma once

#include <cstdint>
#include <vector>

void sound(int hz);
void noSound();  // every tone, the side tone too
// The tone of the hand key while the keyer decodes it: on a sound card it sounds at once,
// ahead of what the program's timeline still holds to play.
void sideTone(int hz);
void delayMs(int ms);
// A wait of a fraction of a millisecond too: a run of them keeps to their sum, to the sample.
void delayExactMs(double ms);
// Whether delays take the time they name; not when the sound is rendered flat out.
bool soundInRealTime();
// When the next sound rendered will be heard, on the monotonic clock.
std::int64_t soundPositionMicroseconds();

// Band conditions: what a receiver hears besides the wanted signal. The machine mixes them
// into every sample it renders from startBand() to stopBand(); the tone's timing and the hand
// key's side tone stay as they are.
enum class Fading { off, slow, fast };

struct BandConditions {
    bool noise = false;
    int snrDb = 10;  // signal to noise in a 500 Hz band centred on the tone
    Fading fading = Fading::off;
    bool staticCrashes = false;
    // The second station's keying as alternating tone and silence lengths in milliseconds,
    // tone first, played from the start and again when it is over; empty: no second station.
    std::vector<int> secondStation;
    int toneHz = 0;          // the wanted signal's tone until the first element sounds
    std::uint32_t seed = 0;  // every random choice of the rendering follows from it
};

void startBand(const BandConditions& band);
void stopBand();
