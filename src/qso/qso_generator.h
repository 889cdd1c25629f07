// The partner station of a simulated contact answers what the student keyed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/program_state.h"

#include "platform/bounded_string.h"

// qsoStage: waiting for the student's call, answering it (only during that reply), talking.
constexpr std::int16_t stageWaitingForCall = 1;
constexpr std::int16_t stageAnsweringCall = 2;
constexpr std::int16_t stageConversation = 3;

extern BoundedString<6> studentCall;  // the student's call as found in receivedText

struct QsoStation;

// What a station says in a contact with a partner: its greetings, replies, questions and
// closings, each phrase once.
std::vector<TextLine> contactPhrases(const QsoStation& station, std::string_view partnerCall);

// Reads receivedText and the contact state, writes the reply into the text buffer, keys it
// below the keyer's screen and empties receivedText.
void makeQsoReply();
