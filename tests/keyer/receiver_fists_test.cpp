// The receiver's goals on the fists of its benchmark: exact on the virtual clock, so a rise
// above a goal is a fault of the receiver, not chance.
#include <gtest/gtest.h>

#include "morse/morse_table.h"
#include "support/keyed_fists.h"

namespace {

TEST(ReceiverFists, EveryFistOfTheGoalsReadsWithinItsGoal) {
    buildMorseTable();
    const std::string text = qsoText(goalTextCharacters);
    for (const FistGoal& g : receiverGoals()) {
        SCOPED_TRACE(g.what);
        const Timeline line = keyTimeline(text, g.fist, g.speed, g.error);
        const std::size_t free =
            g.freeCharacters > 0 ? g.freeCharacters : lockInCharacters(line.sent);
        EXPECT_LE(characterErrorRate(line.sent, receiverReading(line, true), free), g.goal);
    }
}

// Every cell of the fist benchmark at most where it was; the tables of one fist apiece, so that
// they run side by side.
void expectNoFigureRises(const std::string& fistName) {
    buildMorseTable();
    const std::string text = qsoText(goalTextCharacters);
    for (const FistFigure& f : benchmarkFigures()) {
        if (fistName != f.fist.name) continue;
        SCOPED_TRACE(f.what);
        const Timeline line = keyTimeline(text, f.fist, f.speed, f.error);
        const double rate =
            characterErrorRate(line.sent, receiverReading(line, true), lockInCharacters(line.sent));
        EXPECT_LE(shownPercent(rate), f.percent);
    }
}

TEST(ReceiverFists, TheEvenFistReadsAsWellAsBefore) {
    expectNoFigureRises(evenFist.name);
}

TEST(ReceiverFists, TheHeavyFistReadsAsWellAsBefore) {
    expectNoFigureRises(heavyFist.name);
}

TEST(ReceiverFists, TheWideSpacedFistReadsAsWellAsBefore) {
    expectNoFigureRises(wideFist.name);
}

}  // namespace
