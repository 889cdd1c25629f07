/*
 * Defines the working variables the screens share, and puts them back together with settings, the
 * lessons and the QSO data. The start values stand twice, in the definitions and in
 * resetProgramState, so a changed or added variable must be edited in both places.
 */
#include "shell/program_state.h"

#include "keyer/serial_port.h"
#include "progress/history.h"
#include "qso/qso_generator.h"
#include "qso/qso_station.h"
#include "shell/settings.h"

TextBuffer textBuffer;
int lastKey = ' ';
std::int16_t fileStatus = 0;
FileNameString fileMask;
FileNameString fileName;
char masterMode = ' ';
std::int16_t sendColumn = 1;
std::int16_t sendRow = 0;
std::int16_t sentChars = 0;
bool hiddenText = false;
bool qsoSending = false;
PoolString charPool;
PoolString primaryChars;
std::int16_t primaryStrength = 0;
PoolString lastChoice;
PoolString receivedText;
std::int16_t qsoStage = 1;
bool studentCallKnown = false;
bool qsoPartnerReady = false;
bool keyerStop = false;

void clearTextBuffer() {
    // Empties index 0 too, although the lines in use are 1 to 15.
    for (auto& line : textBuffer) line.clear();
}

void resetProgramState() {
    settings = {};
    for (auto& lesson : lessonTable) lesson.clear();
    clearTextBuffer();
    lastKey = ' ';
    fileStatus = 0;
    fileMask.clear();
    fileName.clear();
    masterMode = ' ';
    sendColumn = 1;
    sendRow = 0;
    sentChars = 0;
    hiddenText = false;
    qsoSending = false;
    charPool.clear();
    primaryChars.clear();
    primaryStrength = 0;
    lastChoice.clear();
    receivedText.clear();
    qsoStage = 1;
    studentCallKnown = false;
    qsoPartnerReady = false;
    keyerStop = false;
    studentCall.clear();
    qsoStation = {};
    topicUsed.fill(false);
    // These two modules keep their own state, so it is reset through their functions.
    resetSerialPort();
    resetHistory();
}
