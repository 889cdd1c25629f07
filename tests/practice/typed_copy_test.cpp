#include "practice/typed_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "base/exercise_settings.h"
#include "platform/keyboard.h"
#include "support/sending_support.h"
#include "support/whole_file.h"

using TypedCopyTest = PracticeTest;

// A text file copied after it was sent: Backspace mends only the word being typed, a function
// key is no part of the copy, Esc hands the copy in, and "S" saves the graded sheet.
TEST_F(TypedCopyTest, CopyAfterTheSendingIsGradedAndTheSheetSaved) {
    ASSERT_TRUE(writeWholeFile("t.klr", "ab cd\r\n"));
    exerciseSettings.typedCopyShown = 0;
    m.typeKeys("3", 1000);  // after the menu has thrown away a key left waiting
    m.pressKey(keyEnter);
    constexpr std::int64_t afterSending = 60'000;
    m.typeKeys("ab ", afterSending);
    m.pressKey(keyBackspace);  // at the start of a word: nothing to mend
    m.typeKeys("c");
    m.pressExtended(scanF1);
    m.typeKeys("x");
    m.pressKey(keyBackspace);
    m.typeKeys("d");
    m.pressKey(keyEsc);
    m.typeKeys("s");
    m.typeKeys("sheet.txt");
    m.pressKey(keyEnter);
    m.typeKeys("x");                            // "Press any key!" after the save
    m.pressKey(keyEsc, afterSending + 10'000);  // leaves the sheet
    m.pressKey(keyEsc, afterSending + 20'000);  // and the menu
    const int speed = settings.speedCpm;
    run(typedCopyMenu);
    const std::string sheet = readWholeFile("sheet.txt");
    EXPECT_EQ(sheet.substr(0, 13), "AB CD\nAB CD\n\n") << sheet;
    EXPECT_NE(sheet.find("\nSent 4, right 4, wrong 0, missed 0, extra 0, CER 0.0 %, "),
              std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("\nConfusions: none\n"), std::string::npos) << sheet;
    EXPECT_EQ(settings.speedCpm, speed) << screenDump();  // F1 was typed, not applied
}

// The drill's pool row toggled from the Koch order to the shorter lesson form: no letters of
// the longer text are left behind.
TEST_F(TypedCopyTest, DrillPoolRowRedrawnWhole) {
    exerciseSettings.drillPool = 0;
    m.typeKeys("p", 1000);  // after the menu has thrown away a key left waiting
    m.pressKey(keyEsc, 2000);
    captureAt({2000});
    run(typedCopyMenu);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0][17], at(14, "P. Drill characters                : lesson 1"))
        << screenDump();
}
