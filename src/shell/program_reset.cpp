/*
 * Brings shared state back to its defaults: plain variables get a default-constructed value, and
 * modules that keep state of their own are reset through their functions.
 */
#include "shell/program_reset.h"

#include "band/band_conditions.h"
#include "base/exercise_settings.h"
#include "base/program_state.h"
#include "base/settings.h"
#include "keyer/serial_port.h"
#include "progress/character_record.h"
#include "progress/fist_history.h"
#include "progress/history.h"
#include "qso/qso_generator.h"
#include "qso/qso_station.h"
#include "sending/weak_characters.h"
#include "storage/exercise_settings_file.h"

void resetProgramState() {
    programState = {};
    // Assigning {} also covers any field later added to Settings.
    settings = {};
    lessonTable = {};
    exerciseSettings = {};
    resetExerciseSettingsFile();
    clearBandEnvironment();
    studentCall = BoundedString<6>{};
    qsoStation = {};
    topicUsed = {};
    resetSerialPort();
    resetHistory();
    resetFistHistory();
    resetCharacterRecord();
    clearCharacterWeights();
}
