// Helpers for the practice tests: the text buffer filled from lines, the tone timeline as
// lengths, the sender's closing key scheduled after any sending.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/console.h"
#include "platform/random.h"
#include "shell/console.h"
#include "shell/program_state.h"
#include "shell/settings.h"
#include "support/program_fixture.h"

class PracticeTest : public ProgramTest {
  protected:
    // Far beyond any sending of the tests, so the key answers the closing prompt only.
    static constexpr std::int64_t afterSendingMs = 100'000'000;

    void SetUp() override {
        ProgramTest::SetUp();
        startFresh();
    }
    // A fresh program and machine for the next case of a table, in the same directory.
    virtual void startFresh() {
        m = TestMachine{};
        resetProgramState();
        screen() = ConsoleModel{};
        seedRandom(12345);
        buildMorseTable();
        applyStartDefaults();
        loadDefaultLessons();
        recomputeDotUnit();
        drawScreenFrame();
    }
    void setSpeed(int cpm) {
        settings.speedCpm = static_cast<std::int16_t>(cpm);
        recomputeDotUnit();
    }
    void fillText(std::initializer_list<std::string> lines) {
        clearTextBuffer();
        int n = 1;
        for (const std::string& line : lines) textBuffer[n++] = line;
    }
    void answerPromptLater(const char* keys = "x") { m.typeKeys(keys, afterSendingMs); }

    static bool audible(const ToneSegment& s) { return s.hz > 0 && s.hz != silentToneHz; }
    std::vector<std::int64_t> toneLengths() const {
        std::vector<std::int64_t> out;
        for (const ToneSegment& s : m.toneSegments())
            if (audible(s)) out.push_back(s.lengthMs);
        return out;
    }
    // Silences between two audible tones.
    std::vector<std::int64_t> innerSilences() const {
        std::vector<std::int64_t> out;
        const std::vector<ToneSegment> segments = m.toneSegments();
        for (std::size_t i = 1; i + 1 < segments.size(); ++i)
            if (!audible(segments[i]) && audible(segments[i - 1]) && audible(segments[i + 1]))
                out.push_back(segments[i].lengthMs);
        return out;
    }
    std::string reportRow() const { return workText(22, 6); }
    std::string promptRow() const { return workText(23, 6); }
};
