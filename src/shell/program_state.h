// Program-wide working state shared between the screens (besides Settings and the lessons).
#pragma once

#include <array>
#include <cstdint>

#include "platform/bounded_string.h"

// The one program-wide text: lines 1..15 of at most 80 CP437 characters (index 0 unused).
constexpr int textBufferLines = 15;
constexpr int textLineLength = 80;
using TextLine = BoundedString<textLineLength>;
using TextBuffer = std::array<TextLine, textBufferLines + 1>;
extern TextBuffer textBuffer;
void clearTextBuffer();

using PoolString = BoundedString<255>;

extern int lastKey;              // the last key read; an extended key leaves its second code
extern std::int16_t fileStatus;  // result of the last file dialogue or operation

// The text dialogues' file choice: the chooser's wildcard, the name picked (as stored, opened in
// the current directory) and "M" after the text menu's hidden master key.
using FileNameString = BoundedString<255>;
extern FileNameString fileMask;
extern FileNameString fileName;
extern char masterMode;

// Text sender controls.
extern std::int16_t sendColumn;
extern std::int16_t sendRow;
extern std::int16_t sentChars;
extern bool hiddenText;
extern bool qsoSending;

// Group generator inputs.
extern PoolString charPool;
extern PoolString primaryChars;
extern std::int16_t primaryStrength;
extern PoolString lastChoice;  // the practice menu's last letters of your choice

// The QSO exchange between the keyer decoder and the partner station.
extern PoolString receivedText;
extern std::int16_t qsoStage;
extern bool studentCallKnown;
extern bool qsoPartnerReady;
extern bool keyerStop;

// Puts every program-wide variable back to its value before start-up.
void resetProgramState();
