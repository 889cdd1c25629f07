// The made-up partner station of a simulated contact and the tables it is drawn from.
#pragma once

#include <array>
#include <string_view>

#include "base/program_state.h"
#include "platform/bounded_string.h"

struct QsoStation {
    BoundedString<6> call;  // letter, letter, digit, letter, letter, letter
    BoundedString<3> rst;
    std::string_view name;
    std::string_view qth;
    std::string_view rig;
    std::string_view antenna;
    TextLine weather;
};
extern QsoStation qsoStation;

// Topics already answered or brought up in this contact, numbered 1..20 (index 0 unused).
enum QsoTopic {
    topicWx = 1,
    topicRig = 2,
    topicAntenna = 3,
    topicName = 4,
    topicQth = 5,
    topicRst = 6,
    topicClosing = 10,
    topicCall = 11,
    topicSeventyThree = 12,
    topicQsl = 13,
};
constexpr int topicFlagCount = 20;
extern std::array<bool, topicFlagCount + 1> topicUsed;

extern const std::array<std::string_view, 20> nameTable;
extern const std::array<std::string_view, 20> townTable;
extern const std::array<std::string_view, 10> rigTable;
extern const std::array<std::string_view, 6> antennaTable;

constexpr int weatherFormCount = 5;
constexpr int highestTemperature = 35;
// Weather form 1..5 filled with the temperature (form 2 has none).
TextLine weatherPhrase(int form, int temperature);

// A station drawn from the tables with the given random function (0 .. n-1).
QsoStation drawQsoStation(int (*draw)(int));
// Draws a new station, clears topicUsed and sets qsoPartnerReady.
void generateStation();
