// Helpers for the practice tests: the text buffer filled from lines, the tone timeline as
// lengths, the sender's closing key scheduled after any sending.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "base/settings.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/random.h"
#include "platform/text_console.h"
#include "support/fresh_program.h"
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
        captured.clear();
        announcements.clear();
        announcing = false;
        startFreshProgram(m);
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
    // A text at a column, as a trimmed screen row shows it.
    static std::string at(int column, const std::string& text) {
        return std::string(column - 1, ' ') + text;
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
    // The screen rows 1..25 (UTF-8, trailing spaces removed; [0] unused).
    std::vector<std::string> screenRows() const {
        std::vector<std::string> rows(1);
        for (int r = 1; r <= 25; ++r) rows.push_back(screenText(r));
        return rows;
    }
    // The screen as it was when virtual time first reached each of the times (a dialogue
    // waiting for the key scripted at that time), in captured[0], captured[1], ...
    void captureAt(std::vector<std::int64_t> times) {
        m.onTimeAdvanced = [this, times](std::int64_t now) {
            while (captured.size() < times.size() && now >= times[captured.size()])
                captured.push_back(screenRows());
        };
    }
    // "Are you ready ???" at 33, 12 of the work window, read from the cells (cheap enough to
    // ask at every step of the clock).
    static bool announcementShown() {
        const std::string text = "Are you ready ???";
        for (std::size_t i = 0; i < text.size(); ++i)
            if (screen().at(33 + static_cast<int>(i), 13).character !=
                static_cast<unsigned char>(text[i]))
                return false;
        return true;
    }
    // The screen of every "Are you ready ???" announcement, once each.
    void captureAnnouncements() {
        m.onTimeAdvanced = [this](std::int64_t) {
            const bool shown = announcementShown();
            if (shown && !announcing) announcements.push_back(screenRows());
            announcing = shown;
        };
    }
    std::vector<std::vector<std::string>> captured;
    std::vector<std::vector<std::string>> announcements;
    bool announcing = false;

    std::string reportRow() const { return workText(22, 6); }
    std::string promptRow() const { return workText(23, 6); }
};
