/*
 * Checks the two steps of handling a file error: raiseDiskError() notes a code, and
 * reportDiskError() later shows it, waits for a key and passes the code to fileStatus. With
 * nothing noted the report draws nothing and sets fileStatus to 0, so fileStatus tells the outcome
 * once the report has run.
 */
#include "storage/disk_error.h"

#include <gtest/gtest.h>

#include "base/program_state.h"
#include "base/screen_frame.h"
#include "platform/files.h"
#include "platform/text_console.h"
#include "support/program_fixture.h"

class DiskErrorTest : public ProgramTest {};

TEST_F(DiskErrorTest, ScreenTextForEachKindOfCode) {
    const struct {
        int code;
        const char* line;
    } cases[] = {
        {2, "Dos ERROR Nr.: 2  -  File not found"},
        {100, "Dos ERROR Nr.: 100  -  Can't load/save VIDARIVO.PAR - load standardparameter!"},
        {103, "Dos ERROR Nr.: 103  -  Can't load/save VIDARIVO.PAR - load standardparameter!"},
        {6, "Dos ERROR Nr.: 6  -  Ungültige Dateibehandlung"},
        {4, "Dos ERROR Nr.: 4  -  Disk Error"},
    };
    for (const auto& c : cases) {
        drawScreenFrame();
        raiseDiskError(c.code);
        m.typeKeys("x");
        // The key that closes the report must not end up in lastKey: x is consumed while q stays.
        lastKey = 'q';
        reportDiskError();
        EXPECT_EQ(fileStatus, c.code);
        EXPECT_EQ(workText(2, 32), "┌───────────────────┐");
        EXPECT_EQ(workText(3, 32), "│    DISK  ERROR    │");
        EXPECT_EQ(workText(8, 2), c.line);
        EXPECT_EQ(workText(20), " Any key!");
        EXPECT_EQ(lastKey, 'q');
        EXPECT_FALSE(m.keysPending());
    }
}

TEST_F(DiskErrorTest, NoErrorLeavesTheScreenAloneAndTheReportClearsThePendingCode) {
    drawScreenFrame();
    writeAt(1, 1, "untouched");
    // A leftover status with no code pending; the report must bring it back to 0.
    fileStatus = 7;
    reportDiskError();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_EQ(workText(1), "untouched");

    raiseDiskError(5);
    raiseDiskError(2);  // the first failure is kept
    m.typeKeys(" ");
    reportDiskError();
    EXPECT_EQ(fileStatus, 5);
    reportDiskError();
    EXPECT_EQ(fileStatus, 0);
}
