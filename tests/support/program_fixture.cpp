/*
 * Gives each test a fresh program in a scratch directory and turns what the program did into text
 * that is easy to compare. The program's exits and its waits for input arrive as exceptions, which
 * run and runUntilWaiting turn into return values. The screen readers collect character cells and
 * convert them from CP437, while keyedMorse reads the tone timeline of the machine m.
 */
#include "support/program_fixture.h"

#include "support/fresh_program.h"
#include "support/scratch_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/program_state.h"
#include "base/settings.h"
#include "morse/keying.h"
#include "morse/morse_table.h"
#include "platform/files.h"
#include "platform/models/cp437.h"
#include "platform/random.h"
#include "platform/text_console.h"

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ProgramTest::SetUp() {
    char cwd[4096];
    oldDir_ = getcwd(cwd, sizeof cwd) ? cwd : ".";
    tempDir = makeScratchDir("zam-test");
    ASSERT_FALSE(tempDir.empty());
    ASSERT_EQ(chdir(tempDir.c_str()), 0);

    startFreshProgram(m);
}

void ProgramTest::TearDown() {
    // The directory is left before it is removed. ADD_FAILURE does not return, so the clean-up
    // below still happens.
    if (chdir(oldDir_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldDir_;
    removeScratchDir(tempDir);
    // m is a member and dies with the fixture, so it must not stay installed.
    setMachine(nullptr);
}

int ProgramTest::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const ProgramExited& exited) {
        return exited.code;
    }
    return -1;
}

bool ProgramTest::runUntilWaiting(const std::function<void()>& body) {
    try {
        body();
    } catch (const ScriptExhausted&) {
        return true;
    } catch (const ProgramExited&) {
        return false;
    }
    return false;
}

std::string ProgramTest::screenRow(int row) const {
    std::string bytes;
    for (int x = 1; x <= screenColumns; ++x)
        bytes.push_back(static_cast<char>(screen().at(x, row).character));
    return cp437ToUtf8Glyphs(bytes);
}

// The column counts cells, so the cut comes before the conversion: one glyph may take several
// bytes in UTF-8.
std::string ProgramTest::screenText(int row, int column) const {
    std::string bytes;
    for (int x = column; x <= screenColumns; ++x)
        bytes.push_back(static_cast<char>(screen().at(x, row).character));
    return trimRight(cp437ToUtf8Glyphs(bytes));
}

bool ProgramTest::screenContains(const std::string& utf8) const {
    for (int row = 1; row <= screenRows; ++row) {
        if (screenRow(row).find(utf8) != std::string::npos) return true;
    }
    return false;
}

std::string ProgramTest::screenDump() const {
    std::string dump;
    for (int row = 1; row <= screenRows; ++row) dump += trimRight(screenRow(row)) + "\n";
    return dump;
}

// With a dot unit of 60 ms, a tone up to 120 ms is a dot and a longer one a dash. A silence under
// 120 ms adds nothing, one from 120 ms ends a character and one from 300 ms ends a word. Silence
// before the first tone is dropped, and separators after the last are trimmed.
std::string ProgramTest::keyedMorse(int dotUnitMs) const {
    std::string morse;
    bool started = false;
    for (const ToneSegment& s : m.toneSegments()) {
        const bool audible = s.hz > 0 && s.hz != silentToneHz;
        if (audible) {
            morse += s.lengthMs <= 2 * dotUnitMs ? '.' : '-';
            started = true;
        } else if (started) {
            if (s.lengthMs >= 5 * dotUnitMs) {
                morse += " / ";
            } else if (s.lengthMs >= 2 * dotUnitMs) {
                morse += ' ';
            }
        }
    }
    while (!morse.empty() && (morse.back() == ' ' || morse.back() == '/')) morse.pop_back();
    return morse;
}
