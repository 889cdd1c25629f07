// A fresh program for every test: program-wide state reset, the start values and lessons, the
// Morse table built, a test machine installed and a temporary current directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/test_machine.h"

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a piece of the program; returns its exit code, or -1 when it returned normally.
    int run(const std::function<void()>& body);
    // Runs a piece of the program until it waits for input the script does not hold; returns
    // false when it returned or exited first. The screen then shows what it waits on.
    bool runUntilWaiting(const std::function<void()>& body);

    // Screen row 1..25 as UTF-8 glyphs, all 80 columns; workRow(r) is screen row r + 1.
    std::string screenRow(int row) const;
    std::string workRow(int row) const { return screenRow(row + 1); }
    // The text of a row from a column on, trailing spaces removed.
    std::string screenText(int row, int column = 1) const;
    std::string workText(int row, int column = 1) const { return screenText(row + 1, column); }
    bool screenContains(const std::string& utf8) const;
    std::string screenDump() const;  // the whole screen, for failure messages

    // The audible part of the tone timeline as Morse: elements, ' ' between characters,
    // " / " between words, classified by the given dot unit.
    std::string keyedMorse(int dotUnitMs) const;

    TestMachine m;
    std::string tempDir;

  private:
    std::string oldDir_;
};

std::string trimRight(std::string s);
