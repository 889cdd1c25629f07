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
void clearTextBuffer();

using PoolString = BoundedString<255>;
using FileNameString = BoundedString<255>;

// The working state with its values before start-up. It is one record so that a fresh start
// is one assignment; the screens use its fields by the names below, as plain globals.
struct ProgramState {
    TextBuffer textBuffer;
    int lastKey = ' ';            // the last key read; an extended key leaves its second code
    std::int16_t fileStatus = 0;  // result of the last file dialogue or operation
    // The text dialogues' file choice: the chooser's wildcard, the name picked (as stored,
    // opened in the current directory) and "M" after the text menu's hidden master key.
    FileNameString fileMask;
    FileNameString fileName;
    char masterMode = ' ';
    // Text sender controls.
    std::int16_t sendColumn = 1;
    std::int16_t sendRow = 0;
    std::int16_t sentChars = 0;
    bool hiddenText = false;
    bool qsoSending = false;
    // Group generator inputs.
    PoolString charPool;
    PoolString primaryChars;
    std::int16_t primaryStrength = 0;
    PoolString lastChoice;           // the practice menu's last letters of your choice
    std::int16_t currentLesson = 1;  // the lesson last opened in this run
    // The QSO exchange between the keyer decoder and the partner station.
    PoolString receivedText;
    std::int16_t qsoStage = 1;
    bool studentCallKnown = false;
    bool qsoPartnerReady = false;
    bool keyerStop = false;
};
extern ProgramState programState;

inline TextBuffer& textBuffer = programState.textBuffer;
inline int& lastKey = programState.lastKey;
inline std::int16_t& fileStatus = programState.fileStatus;
inline FileNameString& fileMask = programState.fileMask;
inline FileNameString& fileName = programState.fileName;
inline char& masterMode = programState.masterMode;
inline std::int16_t& sendColumn = programState.sendColumn;
inline std::int16_t& sendRow = programState.sendRow;
inline std::int16_t& sentChars = programState.sentChars;
inline bool& hiddenText = programState.hiddenText;
inline bool& qsoSending = programState.qsoSending;
inline PoolString& charPool = programState.charPool;
inline PoolString& primaryChars = programState.primaryChars;
inline std::int16_t& primaryStrength = programState.primaryStrength;
inline PoolString& lastChoice = programState.lastChoice;
inline std::int16_t& currentLesson = programState.currentLesson;
inline PoolString& receivedText = programState.receivedText;
inline std::int16_t& qsoStage = programState.qsoStage;
inline bool& studentCallKnown = programState.studentCallKnown;
inline bool& qsoPartnerReady = programState.qsoPartnerReady;
inline bool& keyerStop = programState.keyerStop;
