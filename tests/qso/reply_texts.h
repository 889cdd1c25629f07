// The partner station's texts as a test expects them, with the station's fields put in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/program_state.h"
#include "qso/qso_generator.h"
#include "qso/qso_station.h"

// Expected text with the station's fields and the student's call put in: {S} student's call,
// {C} call, {N} name, {Q} qth, {R} rig, {A} antenna, {W} weather, {T} rst.
struct StationText {
    std::string s, c, n, q, r, a, w, t;

    std::string fill(std::string text) const {
        const std::pair<const char*, const std::string*> fields[] = {
            {"{S}", &s}, {"{C}", &c}, {"{N}", &n}, {"{Q}", &q},
            {"{R}", &r}, {"{A}", &a}, {"{W}", &w}, {"{T}", &t}};
        for (const auto& [mark, value] : fields) {
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.replace(at, 3, *value);
            }
        }
        return text;
    }
};

inline StationText currentStation() {
    return {
        studentCall.str(),           qsoStation.call.str(),       std::string(qsoStation.name),
        std::string(qsoStation.qth), std::string(qsoStation.rig), std::string(qsoStation.antenna),
        qsoStation.weather.str(),    qsoStation.rst.str()};
}

using Alternatives = std::vector<std::string>;  // one text buffer line: any of these

inline const Alternatives answer = {"{S} {S} de {C} {C} pse k ",
                                    "Hello {S} here is {C} {C} pse k "};
inline const Alternatives qrm = {"sri mni QRM QRM pse rpt agn your call"};
inline const Alternatives signOff = {"{S} de {C}"};
inline const Alternatives empty = {""};
inline const Alternatives closing = {"tks for nice qso 73 73",
                                     "hope to hear you agn in the air 73 73", "73 73 good dx"};
inline const Alternatives seventyThree = {"Wish you the best 73", "tks for nice qso 73 73",
                                          "hope to hear you agn in the air 73 73", "73 73 good dx"};
inline const Alternatives nameReply = {"My name is {N} {N}"};
inline const Alternatives qthReply = {"My QTH QTH is {Q} {Q}"};
inline const Alternatives wxReply = {"WX here in {Q} = {W}", "WX = {W}"};
inline const Alternatives rigReply = {"My RIG is a {R}",
                                      "RXTX = {R} and my keyer is an old Junkers"};
inline const Alternatives antennaReply = {"i have only a {A} on the house",
                                          "My ant = {A} 25m over ground"};
inline const Alternatives callReply = {"MY callsign is {C}"};
inline const Alternatives qslReply = {"QSL QSL is OK via Buro "};
inline const Alternatives rstReply = {"Your RST RST is {T} {T} {T}"};

// The station's own questions, by topic 1..6.
inline const std::vector<Alternatives> questions = {
    {},
    {"The WX here sunny and warm = pse tell me your wx",
     "WX = rainy and coold = pse send your wx rpt"},
    {"My RXTX is a {R} = whats your working condition",
     "RXTX here is a {R} = pse send me some infos abt your RXTX"},
    {"i have only a {A} on the house = and your ant",
     "i work here with a {A} antenna = and your ant"},
    {"My name is {N} = whats your name?", "My name name is {N} = whats your name?"},
    {"My QTH is in {Q} = pse give me your QTH", "My QTH QTH is in {Q} = pse give me your QTH"},
    {"Your RST RST is 599 559 = pse send me RST RST",
     "Your RST RST is 559 559 = pse give me a rapport"},
};

// The questions of the topics not covered yet in this contact.
inline Alternatives openQuestions() {
    Alternatives open;
    for (int t = 1; t <= topicRst; ++t) {
        if (!topicUsed[t]) open.insert(open.end(), questions[t].begin(), questions[t].end());
    }
    return open;
}

// The questions of every topic but two (the table's contacts cover at most two before asking).
inline Alternatives questionsExcept(int first, int second) {
    Alternatives some;
    for (int t = 1; t <= topicRst; ++t) {
        if (t != first && t != second)
            some.insert(some.end(), questions[t].begin(), questions[t].end());
    }
    return some;
}

inline Alternatives withEquals(const Alternatives& lines) {
    Alternatives joined;
    for (const std::string& line : lines) joined.push_back(line + " =");
    return joined;
}

// Every text buffer line is one of its alternatives; lines past the list are empty.
inline ::testing::AssertionResult bufferHolds(const std::vector<Alternatives>& lines,
                                              const StationText& station) {
    for (int line = 1; line <= textBufferLines; ++line) {
        const Alternatives& expected =
            line <= static_cast<int>(lines.size()) ? lines[line - 1] : empty;
        bool found = false;
        std::string choices;
        for (const std::string& text : expected) {
            found = found || textBuffer[line].str() == station.fill(text);
            choices += "\n  \"" + station.fill(text) + "\"";
        }
        if (!found) {
            return ::testing::AssertionFailure()
                   << "line " << line << ": \"" << textBuffer[line].str() << "\" is none of"
                   << choices;
        }
    }
    return ::testing::AssertionSuccess();
}
