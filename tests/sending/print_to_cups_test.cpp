// The print dialogue against a private CUPS scheduler whose one queue prints into a file,
// through the real machine's printer code. Where no scheduler can be started here, the tests
// say so and are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/real/printer/cups_printer.h"
#include "sending/print_save_repeat.h"
#include "support/private_cups.h"
#include "support/program_fixture.h"

namespace {

// The test machine with the real machine's printer.
class CupsPrinterMachine : public TestMachine {
  public:
    std::string destination;  // empty: the CUPS default
    int printerStatus() override { return cupsPrinterStatus(destination); }
    bool printLines(const std::vector<std::string>& lines) override {
        return cupsPrintLines(destination, lines);
    }
};

}  // namespace

class PrintToCupsTest : public ProgramTest {
  protected:
    // The scheduler is started once for the whole suite. When start() fails, unavailable_ holds
    // the reason, which SetUp() reads before each test.
    static void SetUpTestSuite() {
        if (!cups_.start(unavailable_)) cups_.stop();
    }
    static void TearDownTestSuite() { cups_.stop(); }
    void SetUp() override {
        ProgramTest::SetUp();
        // GTEST_SKIP returns from SetUp() and keeps the test body from running, so the machine is
        // replaced only when there is a scheduler.
        if (!unavailable_.empty())
            GTEST_SKIP() << "no private CUPS scheduler here: " << unavailable_;
        // From here on the program works with printer and not with the fixture's m, so the keys
        // must be scripted on printer.
        setMachine(&printer);
        drawScreenFrame();
    }

    // Static, because the suite-wide functions run without a fixture object.
    static PrivateCups cups_;
    static std::string unavailable_;
    CupsPrinterMachine printer;
};

PrivateCups PrintToCupsTest::cups_;
std::string PrintToCupsTest::unavailable_;

TEST_F(PrintToCupsTest, TheTextArrivesAsTheQueuePrintsIt) {
    textBuffer[1] = "CQ CQ DE DL1ABC";
    textBuffer[2] =
        "Gr\x81\xE1"
        "e";  // CP437 "Grüße"
    textBuffer[4] = "PSE K";
    printer.typeKeys("x");
    printText();
    EXPECT_EQ(workText(21, 6), "Press any key!") << screenDump();
    // The leading line end is the empty line that opens a job; the empty line before PSE K is
    // textBuffer[3], which was not set.
    EXPECT_EQ(cups_.waitForPrintout(), "\nCQ CQ DE DL1ABC\nGrüße\n\nPSE K\n");
}

TEST_F(PrintToCupsTest, QueueStatesShowTheirMessages) {
    const std::string queue = PrivateCups::queueName;
    // A queue that exists but is disabled or rejects jobs gives code 24, while a destination
    // unknown to the scheduler gives 48.
    const struct {
        const char* what;
        std::string spoil;  // a command run before printing, undone afterwards
        std::string mend;
        std::string destination;
        const char* message;
    } cases[] = {
        {"disabled", cupsTool("cupsdisable") + " " + queue, cupsTool("cupsenable") + " " + queue,
         "", "Printer-error Code No.:24 - Printer isn't ONLINE!"},
        {"rejecting jobs", cupsTool("cupsreject") + " " + queue,
         cupsTool("cupsaccept") + " " + queue, "",
         "Printer-error Code No.:24 - Printer isn't ONLINE!"},
        {"no such printer", "", "", "nosuchprinter",
         "Printer-error Code No.:48 - Printercabel is disconnect!"},
    };
    textBuffer[1] = "ABC";
    for (const auto& c : cases) {
        if (!c.spoil.empty()) {
            ASSERT_TRUE(runQuietly(c.spoil)) << c.what;
        }
        printer.destination = c.destination;
        printer.typeKeys("x", printer.nowMs() + 1);  // at the prompt
        printText();
        EXPECT_EQ(workText(21, 6), c.message) << c.what;
        EXPECT_EQ(workText(22, 6), "Press any key - \"R\" for repeat!") << c.what;
        // The checks above are EXPECTs, so a wrong message still leads here and the queue is put
        // right. The tests share one scheduler, and a queue left disabled would spoil the cases
        // that follow.
        if (!c.mend.empty()) {
            ASSERT_TRUE(runQuietly(c.mend)) << c.what;
        }
    }
}
