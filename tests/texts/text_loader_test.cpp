/*
 * Checks how a text file reaches the shared textBuffer, first through the reader's open, read and
 * close calls and then through loadTextFile(), which lets the user choose the file as well.
 * fileStatus tells the outcome: 0 for a loaded text, 1 after Esc, otherwise an error code. A
 * failed load waits for a key at its report and then for the answer to the repeat prompt, so
 * scripts queue the choice, a key and the answer in that order. Some tests change the files
 * through onTimeAdvanced, at the moment when a name already listed is taken.
 */
#include "texts/text_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/files.h"
#include "support/program_fixture.h"
#include "support/unprivileged.h"
#include "text_files_test.h"

class TextLoaderTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        drawScreenFrame();
    }

    // The buffer's lines count from 1, while the returned vector counts from 0.
    std::vector<std::string> bufferLines() const {
        std::vector<std::string> lines;
        for (int i = 1; i <= textBufferLines; ++i) lines.push_back(textBuffer[i].str());
        return lines;
    }
};

// A load dialogue with a title of its own, to see that the dialogue is drawn.
TextDialogue dialogueFor(const char* mask) {
    // 30 is the column where the title box starts.
    return {mask, 30, " L O A D "};
}

// resize() adds empty strings, so a comparison also demands that the lines after the text are
// empty and hold nothing from before.
std::vector<std::string> padded(std::vector<std::string> lines) {
    lines.resize(textBufferLines);
    return lines;
}

// The last line gets its end mark too.
std::string numberedLines(int count, const std::string& end) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + end;
    return text;
}

TEST_F(TextLoaderTest, ReadsTheFirstFifteenLinesEachCutTo80Characters) {
    const std::string long100(100, 'x');
    // With 65535 letters the CR is the last byte of the first 64 KiB and the LF the first byte of
    // the next. The pair must still count as one line end, or an empty line would appear before
    // "next".
    const std::string block(64 * 1024 - 1, 'b');  // CR LF across the reader's block boundary
    // Each ü is two bytes in UTF-8 but one character in the buffer. The first is character 80 and
    // stays, the second is dropped, so the cut must count characters and not bytes.
    std::string umlautAtTheCut(79, 'a');
    umlautAtTheCut += "üü";
    const struct {
        const char* what;
        // Some literals are split after a hex escape because the escape would otherwise take in
        // the following letters: \x1A followed by "ee" would be read as one longer number.
        std::string bytes;
        // Expected in code page 437, where ü is 0x81 and ß is 0xE1. UTF-8 input is converted, and
        // input already in that code page stays as it is.
        std::vector<std::string> lines;
    } cases[] = {
        {"20 lines",
         numberedLines(20, "\r\n"),
         {"Line 1", "Line 2", "Line 3", "Line 4", "Line 5", "Line 6", "Line 7", "Line 8", "Line 9",
          "Line 10", "Line 11", "Line 12", "Line 13", "Line 14", "Line 15"}},
        {"100 characters", long100 + "\r\nnext\r\n", {std::string(80, 'x'), "next"}},
        {"character 26 in line 3",
         "one\r\ntwo\r\nthr\x1A"
         "ee\r\nfour\r\n",
         {"one", "two", "thr"}},
        {"empty file", "", {}},
        {"LF alone", "a\nb\n\nd", {"a", "b", "", "d"}},
        {"CR alone", "a\rb\r\rd\r", {"a", "b", "", "d"}},
        {"UTF-8 umlauts",
         "Grüße ÄÖÜ\n",
         {"Gr\x81\xE1"
          "e \x8E\x99\x9A"}},
        {"CP437 bytes",
         "Gr\x81\xE1"
         "e\r\n",
         {"Gr\x81\xE1"
          "e"}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "abc\r\n",
         {"abc"}},
        {"umlaut at the cut", umlautAtTheCut + "\n", {std::string(79, 'a') + "\x81"}},
        {"CR LF at a block boundary", block + "\r\nnext\r\n", {std::string(80, 'b'), "next"}},
        {"no tab expansion, no case change", "\tAb c\n", {"\tAb c"}},
    };
    for (const auto& c : cases) {
        writeWholeFile("text.txt", c.bytes);
        textBuffer[1] = "old";
        TextFile file;
        openTextFile(file, "text.txt");
        readTextLines(file);
        closeTextFile(file);
        EXPECT_EQ(takeDiskError(), 0) << c.what;
        EXPECT_EQ(bufferLines(), padded(c.lines)) << c.what;
    }
}

TEST_F(TextLoaderTest, LoadsTheChosenFileIntoTheBuffer) {
    writeWholeFile("lesson.klr", "CQ CQ DE DL1ABC\r\nPSE K\r\n");
    m.typeKeys("\r");
    loadTextFile(dialogueFor("*.klr"));
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(fileName, "lesson.klr");
    EXPECT_EQ(bufferLines(), padded({"CQ CQ DE DL1ABC", "PSE K"}));
}

// A line of 128 MiB (mostly a hole in a sparse file) costs its first 80 characters of
// memory, and the line after it still follows.
TEST_F(TextLoaderTest, AHugeLineLoadsItsFirst80CharactersWithinBoundedMemory) {
    // VmHWM in /proc/self/status is the highest resident memory of the process so far, in kB. The
    // result is 0 if the entry is not found.
    const auto peakMemoryKb = [] {
        std::ifstream status("/proc/self/status");
        std::string word;
        long kb = 0;
        while (status >> word) {
            if (word == "VmHWM:") status >> kb;
        }
        return kb;
    };
    // Twice the growth the load may show: a line held whole would exceed it.
    constexpr long growthLimitKb = 64 * 1024;
    // 2 * 65536 * 1024 = 134217728 bytes, which is 128 MiB.
    const off_t lineLength = 2 * growthLimitKb * 1024;
    {
        const int fd = open("huge.txt", O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, std::string(80, 'x').data(), 80, 0), 80);
        // The "y" ends the huge line and lies far beyond the cut, so it must not show up in the
        // buffer. The hole before it reads as zero bytes, and these must not make the load fail as
        // a binary file does.
        ASSERT_EQ(pwrite(fd, "y\nnext\n", 7, lineLength), 7);
        close(fd);
    }
    // Taken after the file is written, so that the difference covers the load alone. The peak does
    // not fall again, so memory used for a short time counts too.
    const long before = peakMemoryKb();
    m.typeKeys("\r");
    loadTextFile(dialogueFor("*.*"));
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(bufferLines(), padded({std::string(80, 'x'), "next"}));
    EXPECT_LT(peakMemoryKb() - before, growthLimitKb);
}

// Bad files give the disk-error report and the repeat prompt; nothing half is kept.
TEST_F(TextLoaderTest, AFileThatCannotBeReadIsReportedWithTheRepeatPrompt) {
    const struct {
        const char* what;
        std::function<void()> damage;  // run just before the chosen file is opened
        // 2 and 5 are the DOS codes for a file not found and for access denied; 30 is what the
        // binary content gives.
        int code;
    } cases[] = {
        {"vanished file", [] { unlink("text.txt"); }, 2},
        {"replaced by a directory",
         [] {
             unlink("text.txt");
             mkdir("text.txt", 0755);
         },
         5},
        // Neither may hang the load or feed it without end.
        {"replaced by a FIFO",
         [] {
             unlink("text.txt");
             mkfifo("text.txt", 0644);
         },
         5},
        {"replaced by a link to a device",
         [] {
             unlink("text.txt");
             symlink("/dev/zero", "text.txt");
         },
         5},
        {"binary",
         [] { writeWholeFile("text.txt", std::string("MZ\x90\0\x03\0\0\0", 8) + "\r\nmore"); }, 30},
    };
    for (const auto& c : cases) {
        // The name may be left over as a directory, a FIFO or a link. rmdir() removes the first
        // and unlink() the others; writing through a leftover FIFO could block, and writing
        // through the link would go to the device.
        rmdir("text.txt");
        unlink("text.txt");
        writeWholeFile("text.txt", "first\r\n");
        clearTextBuffer();
        textBuffer[1] = "kept";
        // Leaves the chooser a second in which to list the file while it is still intact.
        const std::int64_t takeAt = m.nowMs() + 1000;
        m.onTimeAdvanced = [&](std::int64_t now) {
            if (now == takeAt) c.damage();
        };
        m.typeKeys("\r", takeAt);  // take the file
        m.typeKeys("x");           // the error report
        m.typeKeys("n");           // no repeat
        loadTextFile(dialogueFor("*.*"));
        // The hook refers to variables of this pass and must not outlive them.
        m.onTimeAdvanced = nullptr;
        EXPECT_EQ(fileStatus, c.code) << c.what;
        EXPECT_EQ(workText(3, 32), "│    DISK  ERROR    │") << c.what;
        EXPECT_EQ(workText(8), "Any key  -  \"R\" for repeat this!") << c.what;
        EXPECT_EQ(lastKey, 'n') << c.what;
        // The first four cases fail before the buffer is touched. Binary content is noticed while
        // reading, when the old text is already gone.
        const std::string expectedFirst =
            c.code == 30 ? "" : "kept";  // a broken-off read keeps nothing
        EXPECT_EQ(textBuffer[1], expectedFirst) << c.what;
        EXPECT_FALSE(m.keysPending()) << c.what;
    }
}

TEST_F(TextLoaderTest, RepeatPromptChoosesAgain) {
    writeWholeFile("a.txt", "alpha\n");
    writeWholeFile("b.txt", "beta\n");
    // a.txt sorts first, so the first Enter takes it just as it disappears and the load fails.
    m.onTimeAdvanced = [](std::int64_t now) {
        if (now == 1000) unlink("a.txt");
    };
    m.typeKeys("\r", 1000);
    m.typeKeys("x");  // the error report
    m.typeKeys("r");  // repeat: the chooser now lists b.txt only
    m.typeKeys("\r");
    loadTextFile(dialogueFor("*.txt"));
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(textBuffer[1], "beta");
    // The chooser came back in its own dialogue: nothing of the error report is left.
    EXPECT_EQ(workText(3, 30), "│ L O A D │");
    EXPECT_EQ(workText(12, 2), "===> b.txt        <===");
    for (const char* remnant : {"DISK", "Dos ERROR", "Any key"})
        EXPECT_FALSE(screenContains(remnant)) << remnant << "\n" << screenDump();
}

TEST_F(TextLoaderTest, EscInTheChooserLoadsNothing) {
    writeWholeFile("a.txt", "alpha\n");
    // Esc must leave the earlier text in place, so the buffer gets something to lose.
    textBuffer[1] = "kept";
    m.pressKey(27);
    loadTextFile(dialogueFor("*.*"));
    EXPECT_EQ(fileStatus, 1);
    EXPECT_EQ(textBuffer[1], "kept");
}

TEST_F(TextLoaderTest, AnUnreadableFileIsRefused) {
    // The process without privileges must be able to enter the directory, so that the refusal
    // comes from the file's own mode.
    chmod(tempDir.c_str(), 0755);
    writeWholeFile("secret.txt", "x\n");
    chmod("secret.txt", 0);
    // Root may read a file of mode 0, so the load has to run without that right. Its status comes
    // back as the return value, and a negative one means that the process could not be run.
    const int status = runUnprivileged([this] {
        m.typeKeys("\r");  // secret.txt
        m.typeKeys("x");   // the error report
        m.typeKeys("n");   // no repeat
        loadTextFile(dialogueFor("*.*"));
        return static_cast<int>(fileStatus);
    });
    if (status < 0) GTEST_SKIP() << "no unprivileged process could run";
    EXPECT_EQ(status, dosAccessDenied);
}
