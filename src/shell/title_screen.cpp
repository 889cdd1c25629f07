/*
 * Plays the start animation and, in the middle of it, times a nominal two-second wait against the
 * clock. Boxes grow by redrawing a slightly larger rectangle at short intervals. The measured time
 * becomes a timing factor that is compared with the stored one, so the settings must be loaded
 * before this runs. The outcome only decides between an OK and a warning; no setting is changed.
 */
#include "shell/title_screen.h"

#include <string>

#include "base/screen_frame.h"
#include "base/settings.h"
#include "platform/clock.h"
#include "platform/nearest.h"
#include "platform/sound.h"
#include "platform/text_console.h"

namespace {

constexpr int white = 15, black = 0, lightGreen = 10, blue = 1, yellow = 14, red = 4;
constexpr int stepMs = 10;
constexpr int checkWaitMs = 2000;
// Hundredths the 2-second wait spans, times 100 / 2 s: 200 hundredths give 5900.
constexpr double checkConstant = 11880.0;
constexpr int acceptedDifference = 200;

struct Box {
    int x1, y1, x2, y2;
};

// The black rectangle, then the box shifted one cell right and down: the black shows as a
// shadow. A shifted box that leaves the screen is not set, so the rectangle itself turns blue.
void drawStep(const Box& b) {
    setWindow(b.x1, b.y1, b.x2, b.y2);
    setTextColor(white);
    setTextBackground(black);
    clearWindow();
    setWindow(b.x1 + 1, b.y1 + 1, b.x2 + 1, b.y2 + 1);
    setTextColor(lightGreen);
    setTextBackground(blue);
    clearWindow();
}

void growTitleBox() {
    Box b{39, 6, 40, 7};
    for (int i = 0; i < 15; ++i) {
        if (b.x1 != 3) --b.x1;
        if (b.y1 != 4) --b.y1;
        if (b.x2 < 66) ++b.x2;
        if (b.y2 < 9) ++b.y2;
        drawStep(b);
        // The left edge starts at 39 and moves one cell a step, so it drops below 25 only on the
        // fifteenth and last step; the title is written once, into the finished box.
        if (b.x1 < 25) {
            writeLine();
            writeLine("  Z A M - M O R S E   V3.60E  ");
            gotoXY(5, 3);
        }
        delayMs(stepMs);
    }
}

void growCheckBox() {
    Box b{39, 19, 40, 20};
    for (int i = 0; i < 17; ++i) {
        if (b.x1 > 3) --b.x1;
        if (b.y1 > 17) --b.y1;
        if (b.x2 < 66) ++b.x2;
        if (b.y2 < 21) ++b.y2;
        drawStep(b);
        // True for the last three of the 17 steps, with the left edge at 24, 23 and 22. The text
        // is written anew each time because drawStep clears the window.
        if (b.x1 < 25) {
            writeLine();
            writeLine("   C P U - S P E E D   C H E C K ");
            writeLine();
            writeLine("        Please wait a second     ");
            gotoXY(5, 3);
        }
        delayMs(stepMs);
    }
}

int measureTwoSeconds() {
    const std::int32_t t1 = hundredthsSinceMidnight(timeOfDay());
    delayMs(checkWaitMs);
    const std::int32_t t2 = hundredthsSinceMidnight(timeOfDay());
    return measuredTimingFactor(t2 - t1);
}

void warnAboutTimingFactor() {
    setWindow(17, 18, 63, 23);
    setTextColor(yellow);
    setTextBackground(red);
    clearWindow();
    writeLine();
    writeLine("    Please check your CPU-speed setting !!! ");
    writeLine();
    writeLine("      Press 'S' for setup and then     ");
    writeLine("      press '8' for CPU-speed setting     ");
    delayMs(10000);
}

// After 20 steps the rectangle spans 1,1 to 80,25. The lower edge reaches 25 at step 11, so from
// then on the shifted box would end on row 26 and the rectangle itself is painted blue.
void openToFullScreen() {
    Box b{39, 13, 40, 14};
    for (int i = 0; i < 20; ++i) {
        if (b.x1 > 1) b.x1 -= 2;
        if (b.y1 > 1) --b.y1;
        if (b.x2 < 80) b.x2 += 2;
        if (b.y2 < 25) ++b.y2;
        drawStep(b);
        delayMs(stepMs);
    }
}

}  // namespace

int measuredTimingFactor(int hundredths) {
    // No measurement when the clock did not advance: 0, which the check never accepts.
    if (hundredths == 0) return 0;
    // Rounding before the multiplication makes the result a multiple of 100: 198 hundredths give
    // exactly 60, so 6000, and 220 give 54, so 5400.
    return nearest(checkConstant / hundredths) * 100;
}

// Both ends are included. For a stored 6000 the measured 5800 to 6200 pass, which means a wait of
// 191 to 206 hundredths.
bool timingFactorAccepted(int measured, int timingFactor) {
    return measured >= timingFactor - acceptedDifference &&
           measured <= timingFactor + acceptedDifference;
}

void runTitleScreen() {
    clearWindow();
    growTitleBox();
    delayMs(500);
    growCheckBox();
    const int measured = measureTwoSeconds();
    gotoXY(5, 4);
    writeLine("        " + std::to_string(measured) + "               ");
    delayMs(500);
    if (timingFactorAccepted(measured, settings.timingFactor)) {
        writeAt(19, 4, "-  OK");
        delayMs(800);
    } else {
        warnAboutTimingFactor();
    }
    openToFullScreen();
    drawScreenFrame();
}
