// The hand key's lines in one sample: the key port and the mouse. A straight key is the dot
// line alone; paddles add the dash line.
//   COM1..COM4  DTR and RTS raised as the supply; DSR the key or the dot paddle, CTS the dash
//   LPT1, LPT2  to ground: acknowledge (pin 10) the key or the dot, select (pin 13) the dash
//   mouse       left button the key or the dot, right button the dash, middle button stops
#pragma once

struct KeyLines {
    bool dot = false;   // the straight key, or the dot paddle
    bool dash = false;  // the dash paddle
    bool stop = false;  // the middle mouse button
};

bool printerKeyPort();  // keyerPort names LPT1 or LPT2
int keyerComPort();     // keyerPort as COM1..COM4; a damaged value is COM2
// Polls the mouse (the pointer shown while it is read) and the port; the dash line only for
// paddles, so a straight key reads the port as it always did.
KeyLines sampleKeyLines(bool paddles);
