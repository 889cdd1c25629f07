/*
 * Runs exercises through their dialogues with keys scripted ahead on the emulated machine, then
 * reads the history file they leave behind. One table test compares each written line and sets the
 * sum of the seconds against settings.practiceSeconds. Another takes away the right or the room to
 * write and checks that the exercises and the parameter file do not suffer from it. The machine,
 * the settings and the working folder are shared by the cases of a table, so a case begins with
 * startFresh and schedules its keys before the dialogue runs.
 */
#include "progress/history.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/exercise_settings.h"
#include "keyer/decoder.h"
#include "keyer/keyer_screen.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "practice/lessons.h"
#include "practice/practice_menu.h"
#include "setup/calibration.h"
#include "shell/exit_report.h"
#include "storage/parameter_file.h"
#include "support/emulated_uart.h"
#include "support/sending_support.h"
#include "support/unprivileged.h"
#include "texts/code_file.h"
#include "texts/text_files_test.h"
#include "texts/text_menu.h"
#include "texts/verifier.h"

namespace {

// Steps of a dialogue lie far apart in time, so that no scripted key is seen during a sending.
constexpr std::int64_t step(int n) {
    // In milliseconds: step(1) is 10,000 seconds, while the sendings here last a minute at most.
    return n * 10'000'000LL;
}

// A line feed at the end adds no empty element: a header and one entry give two lines, an empty
// text gives none.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line without its time; the time is checked apart.
std::string withoutTime(const std::string& line) {
    // Without a tab, find gives npos, npos + 1 wraps to 0 and the whole line comes back, so a
    // malformed line shows up in the comparison.
    return line.substr(line.find('\t') + 1);
}

}  // namespace

// Adds the history file to the practice fixture: removed before each case, read back as lines, and
// fed by keyer runs through an emulated port.
class HistoryTest : public PracticeTest {
  protected:
    // SetUp calls this as well as the table loops. The folder stays the same between cases, so
    // without the removal a case would find the lines of the one before.
    void startFresh() override {
        PracticeTest::startFresh();
        settings.groupCharCount = 10;
        exerciseSettings.fistReport = 0;  // a keyer run ends at the keyer menu
        std::remove(historyFileName);
    }
    std::vector<std::string> historyLines() const {
        return linesOf(readWholeFile(historyFileName));
    }

    // A decoding run of the keyed text ('*': a press too long for a dash), ended by a key.
    void keyerRun(std::string_view keyed, std::int64_t endAfterMs) {
        // The text is cut at the stars. ">PARIS*<" is keyed as ">PARIS", one press of 500 ms, then
        // "<"; each piece starts at the time the one before it left in k.nextMs. At the last piece
        // star equals the size, so start becomes size + 1 and the loop ends.
        constexpr std::int64_t overlongPressMs = 500;
        EmulatedPortBus bus{m};
        settings.keyerPort = 1;
        // Program and emulated key have to use the same port, or the decoder would not see the
        // keying.
        bus.key.keyerPort = 1;
        m.timeLimitMs = 4LL * 3600 * 1000;
        drawKeyerScreen();
        KeyedText k{1000, 1000};
        for (std::size_t start = 0; start <= keyed.size();) {
            const std::size_t star = std::min(keyed.find('*', start), keyed.size());
            k = bus.key.keyText(keyed.substr(start, star - start), k.nextMs);
            if (star < keyed.size()) {
                bus.key.press(k.nextMs, overlongPressMs);
                k.lastReleaseMs = k.nextMs + overlongPressMs;
                // keyText is not involved in the long press, so the pause before the next letter
                // is added by hand.
                k.nextMs = k.lastReleaseMs + handLetterPauseMs;
            }
            start = star + 1;
        }
        // The wait counts from the last release, not from the next possible press. The key is
        // scheduled before decoding starts, because the call below returns only when the run is
        // over.
        m.typeKeys("x", k.lastReleaseMs + endAfterMs);
        runKeyerDecoding();
    }
};

// Every kind of exercise, driven through its dialogue, writes its line where it ends; the
// seconds of the lines are the seconds the exit report counts.
TEST_F(HistoryTest, EachExerciseWritesItsLineWithTheSecondsOfTheExitReport) {
    // After kind and detail, the fields are characters a minute, words a minute, characters,
    // seconds, errors and missed characters. Speeds follow from the measured time: 10 characters
    // in 12 seconds are 50 a minute and, at five to a word, 10 words. 7 in 5 seconds are 84, and
    // 16.8 words round to 17.
    const struct {
        const char* what;
        std::function<void()> drive;
        std::vector<std::string> lines;  // after the time
    } cases[] = {
        {"lesson 3, new characters",
         [&] {
             m.pressKey('1', 1000);
             m.typeKeys("x", step(1));
             m.pressKey(keyEsc, step(2));
             run([] { runLessonMenu(3); });
         },
         {"lesson\t3 new characters\t50\t10\t10\t12\t\t"}},
        {"lesson 2, all characters, repeated after the text",
         [&] {
             m.pressKey('2', 1000);
             m.typeKeys("or", step(1));  // other options: repeat
             m.typeKeys("x", step(2));
             m.typeKeys("x", step(3));
             m.pressKey(keyEsc, step(4));
             run([] { runLessonMenu(2); });
         },
         {"lesson\t2 all characters\t60\t12\t10\t10\t\t",
          "lesson\t2 all characters\t60\t12\t10\t10\t\t"}},
        {"random groups",
         [&] {
             m.typeKeys("1", 1000);
             m.typeKeys("x", step(1));
             m.pressKey(keyEsc, step(2));
             run(runPracticeMenu);
         },
         {"random groups\t\t67\t13\t10\t9\t\t"}},
        {"letters of your choice",
         [&] {
             // The ä stays lower case in the detail while b and c are raised: "äBC".
             m.typeText("2äbc\r", 1000);
             m.typeKeys("x", step(1));
             m.pressKey(keyEsc, step(2));
             run(runPracticeMenu);
         },
         {"letters of your choice\täBC\t50\t10\t10\t12\t\t"}},
        {"keyboard sending",
         [&] {
             m.typeKeys("5", 1000);
             // The # has no code and is not counted: five characters remain. No seconds are
             // counted for this mode, so the field is 0.
             m.typeKeys("pa#ris\r", 2000);
             m.pressKey(keyEsc, step(1));
             run(runPracticeMenu);
         },
         {"keyboard sending\t\t\t\t5\t0\t\t"}},
        {"a text file",
         [&] {
             writeWholeFile("Übung 1.txt", "Test\tone\r\n");
             m.typeKeys("1\r", 1);
             m.typeKeys("x", afterSendingMs);
             m.pressKey(keyEsc, 2 * afterSendingMs);
             run(runTextMenu);
         },
         {"text file\tÜbung 1.txt\t84\t17\t7\t5\t\t"}},
        {"a text file whose name holds a tab and a line feed: still one line of nine fields",
         [&] {
             // Both control characters of the name become spaces; kept as they are, they would add
             // a field and break the line in two.
             writeWholeFile("tab\there\nnew line.txt", "Test\tone\r\n");
             m.typeKeys("1\r", 1);
             m.typeKeys("x", afterSendingMs);
             m.pressKey(keyEsc, 2 * afterSendingMs);
             run(runTextMenu);
         },
         {"text file\ttab here new line.txt\t84\t17\t7\t5\t\t"}},
        {"a coded text",
         [&] {
             CodeFile code;
             code.dotUnit = settings.dotUnit;
             code.speedCpm = settings.speedCpm;
             code.letterSpace = 3;
             code.lines[1] = "CQ CQ";
             writeCodeFile("secret.COD", code);
             m.typeKeys("5\r", 1);
             m.typeKeys("x", afterSendingMs);
             m.pressKey(keyEsc, 2 * afterSendingMs);
             run(runTextMenu);
         },
         {"coded text\tsecret.COD\t40\t8\t4\t6\t\t"}},
        {"a verified copy",
         [&] {
             // Spaces count here, unlike in the sent texts: 11 and 12 characters make 23. The copy
             // has T for D and X for C, hence two errors and the missed characters "DC".
             CodeFile code;
             code.lines[1] = "HELLO WORLD";
             code.lines[2] = "CQ DE DL1ABC";
             writeCodeFile("lesson.COD", code);
             writeWholeFile("a_copy.txt", "HELLO WORLT\r\nCQ DE DL1ABX\r\n");
             m.pressKey(keyEnter);
             m.pressKey(keyEnter);
             m.typeKeys("x");
             run(verifyCopy);
         },
         {"verified copy\tlesson.COD\t\t\t23\t0\t2\tDC"}},
        {"the PARIS test",
         [&] {
             // The key comes at 200 seconds, well after the test's 60.
             m.typeKeys("x", 200000);
             run(parisTest);
         },
         {"PARIS test\t\t60\t12\t60\t60\t\t"}},
        {"a KA..AR timing in a keyer run",
         [&] { keyerRun(">PARIS*<", 2000); },
         {"KA..AR timing\t\t90\t18\t6\t4\t1\t", "keyer run\t\t\t\t\t0\t\t"}},
        {"a keyer run that ends while the timing runs",
         [&] { keyerRun(">PARIS", 3000); },
         {"keyer run\t\t\t\t\t6\t\t"}},
        {"a QSO contact: the partner's sendings are the contact's seconds",
         [&] {
             // The ten minutes of waiting before the closing key do not appear in the line: only
             // 29 seconds are counted.
             settings.keyerQsoMode = true;
             keyerRun("CQ DE DL1ABC K", 10 * 60 * 1000);
         },
         {"QSO contact\t\t\t\t\t29\t\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startFresh();
        c.drive();
        const std::vector<std::string> lines = historyLines();
        // One more than expected for the header. The assertion must stop the test here, since the
        // loop below indexes the lines without a check.
        ASSERT_EQ(lines.size(), c.lines.size() + 1);
        EXPECT_EQ(lines[0] + "\n", historyHeader);
        int seconds = 0;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const std::string& line = lines[i + 1];
            EXPECT_EQ(withoutTime(line), c.lines[i]);
            EXPECT_EQ(line.rfind("2026-01-05T", 0), 0u) << line;
            // Date and time to the second take 19 characters, so the offset from UTC starts at
            // index 19 and the tab follows it directly.
            EXPECT_EQ(line.find("+00:00\t"), 19u) << line;
            HistoryEntry entry;
            EXPECT_TRUE(parseHistoryLine(line, entry)) << line;
            // A timing inside a keyer run takes its 4 seconds into its own line and leaves the run
            // 0; counted in both, they would break the sum below.
            seconds += entry.seconds;
        }
        EXPECT_EQ(seconds, settings.practiceSeconds);
    }
}

// A history that cannot be written loses only its lines: the exercises run as ever, no disk
// error is left pending for the program's files, vidarivo.par is saved, the log says it once.
TEST_F(HistoryTest, AnUnwritableHistoryLosesOnlyItsLines) {
    const std::string earlier = "2026-01-04T10:00:00+00:00\trandom groups\t\t60\t12\t10\t10\t\t\n";
    // The size limit of the full disk applies to every file the child writes. It lies just above
    // this history, so the smaller parameter file still fits, while a history line does not: its
    // time alone takes 25 bytes.
    std::string history = std::string(historyHeader);
    for (int i = 0; i < 40; ++i) history += earlier;  // larger than vidarivo.par
    const struct {
        const char* what;
        mode_t folderMode;
        rlim_t fileSizeLimit;
        const char* historyBefore;  // nullptr: none yet
        bool parametersSaved;
    } faults[] = {
        {"a read-only folder", 0555, RLIM_INFINITY, nullptr, false},
        // A file may grow by 20 bytes: the next line is cut part way, as on a full disk.
        {"a full disk", 0777, history.size() + 20, history.c_str(), true},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        startFresh();
        if (fault.historyBefore != nullptr) {
            writeWholeFile(historyFileName, fault.historyBefore);
            // The child has given up its privileges and needs write permission for others to
            // append to this file.
            ASSERT_EQ(chmod(historyFileName, 0666), 0);
        }
        ASSERT_EQ(chmod(".", fault.folderMode), 0);
        // The child reports 0 when everything held, else the number of the first failed check.
        const int failedCheck = runUnprivileged([&] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            const rlimit limit{fault.fileSizeLimit, fault.fileSizeLimit};
            // The hard limit is lowered too, and an unprivileged process cannot raise it again;
            // set in the child, it leaves the later cases alone.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
            testing::internal::CaptureStderr();
            for (int n = 1; n <= 2; ++n) {  // two exercises, each finished
                // The first exercise takes steps 1 and 2, the second steps 3 and 4; Esc at step 5
                // then leaves the menu.
                m.typeKeys("1", step(2 * n - 1));
                m.typeKeys("x", step(2 * n));
            }
            m.pressKey(keyEsc, step(5));
            run(runPracticeMenu);
            const std::string log = testing::internal::GetCapturedStderr();
            if (sentChars != 10 || settings.practiceSeconds <= 0) return 2;
            // An error left pending by the history would be blamed on the next file the program
            // handles.
            if (diskErrorPending() || fileStatus != 0) return 3;
            const std::string said =
                "the practice history .zam-morse-history.tsv cannot be written";
            const auto first = log.find(said);
            // Two exercises failed to write, yet the message must be there exactly once.
            if (first == std::string::npos || log.find(said, first + 1) != std::string::npos)
                return 4;
            m.typeKeys(" ");  // the disk error of a refused save
            if (run([] { exitReport(); }) != 0) return 5;
            if ((fileStatus == 0) != fault.parametersSaved) return 6;
            return 0;
        });
        // Given back before the checks, so that the files can be removed and the next case can
        // write to the folder.
        chmod(".", 0777);
        EXPECT_EQ(failedCheck, 0);
        EXPECT_EQ(fileExists(historyFileName), fault.historyBefore != nullptr);
        if (fault.historyBefore != nullptr) {
            // Equal to the last byte: the part of a line that fitted into the 20 bytes must not
            // remain.
            EXPECT_EQ(readWholeFile(historyFileName), history);
        }
        EXPECT_EQ(fileExists(parameterFileName), fault.parametersSaved);
        // startFresh removes only the history; a parameter file left here would mislead the next
        // case's check.
        std::remove(parameterFileName);
    }
}

// A run rendered flat out measured 10800 characters a minute: it leaves no line.
TEST_F(HistoryTest, ARunRenderedFlatOutLeavesNoLine) {
    startFresh();
    // Has to follow startFresh, which replaces the whole machine and with it this setting.
    m.realTime = false;
    m.typeKeys("1", 1000);
    m.typeKeys("x", step(1));
    m.pressKey(keyEsc, step(2));
    run(runPracticeMenu);
    // Shows that the groups were sent to the end, so the absent file comes from the measured speed
    // and not from an exercise that never ran.
    EXPECT_EQ(sentChars, 10);
    EXPECT_FALSE(fileExists(historyFileName));
}
