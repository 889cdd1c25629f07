// The student's settings survive a save that is killed half-way, a full disk and a directory
// or file that may not be written: the file on disk is always one whole file, the failure is
// reported and the program still ends normally.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/program_state.h"
#include "base/settings.h"
#include "platform/files.h"
#include "shell/exit_report.h"
#include "storage/parameter_file.h"
#include "support/program_fixture.h"
#include "support/unprivileged.h"
#include "support/whole_file.h"

namespace {

constexpr uid_t nobodyId = 65534;

// Two sets of settings whose files differ in length as well as in content.
void makeFirstSettings() {
    settings.speedCpm = 60;
    settings.punctuationSet = ".";
}

// Replacements of vidarivo.par in the folder, finished or not.
std::vector<std::string> hiddenReplacements() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().starts_with(".vidarivo.par."))
            names.push_back(entry.path().filename().string());
    return names;
}

void makeSecondSettings() {
    settings.speedCpm = 250;
    settings.punctuationSet = ".,/?(=-_\"';:!";
    lessonTable[7] = "XYZ";
}

}  // namespace

class ParameterSaveTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        chmod(".", 0777);  // the unprivileged child writes here
    }

    std::string savedFile(void (*makeSettings)()) {
        makeSettings();
        saveParameters();
        EXPECT_EQ(fileStatus, 0);
        return readWholeFile(parameterFileName);
    }
};

TEST_F(ParameterSaveTest, KilledSaveLeavesTheOldOrTheNewFileWhole) {
    const std::string second = savedFile(makeSecondSettings);
    const std::string first = savedFile(makeFirstSettings);
    ASSERT_NE(first.size(), second.size());

    std::mt19937 moments(2024);
    std::uniform_int_distribution<int> killAfterUs(0, 4000);
    for (int round = 0; round < 40; ++round) {
        const pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (bool flip = false;; flip = !flip) {
                (flip ? makeSecondSettings : makeFirstSettings)();
                saveParameters();
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(moments)));
        kill(saver, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(saver, &status, 0), saver);
        const std::string onDisk = readWholeFile(parameterFileName);
        ASSERT_TRUE(onDisk == first || onDisk == second)
            << "round " << round << ": " << onDisk.size() << " bytes";
    }
    // Replacements left behind by the killed saves never show among the student's files.
    EXPECT_EQ(findFiles("*.*"), std::vector<std::string>{parameterFileName});
    loadParameters();
    EXPECT_EQ(fileStatus, 0);
    EXPECT_TRUE(hiddenReplacements().empty()) << "the next start removes them";
}

struct SaveFault {
    const char* name;
    mode_t directoryMode;
    mode_t fileMode;
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
    int dosError;
    const char* message;
};

// The run ends through the exit report: the save fails, the report shows the error, waits for
// its key, and the program still says goodbye with exit code 0.
TEST_F(ParameterSaveTest, FailedSaveAtTheEndKeepsTheOldFileAndEndsNormally) {
    const SaveFault faults[] = {
        {"disk full", 0777, 0644, 100, 29, "Schreibfehler"},
        {"read-only directory", 0555, 0644, RLIM_INFINITY, 5, "Zugriff verweigert"},
        {"write-protected file", 0777, 0444, RLIM_INFINITY, 5, "Zugriff verweigert"},
    };
    for (const SaveFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const std::string before = savedFile(makeFirstSettings);
        if (geteuid() == 0) {  // the file is the student's own
            ASSERT_EQ(chown(parameterFileName, nobodyId, nobodyId), 0);
        }
        ASSERT_EQ(chmod(parameterFileName, fault.fileMode), 0);
        ASSERT_EQ(chmod(".", fault.directoryMode), 0);
        // The child reports 0 when everything held, else the number of the first failed check.
        const int failedCheck = runUnprivileged([&] {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            const rlimit limit{fault.fileSizeLimit, fault.fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
            makeSecondSettings();
            m.typeKeys(" ");
            if (run([] { exitReport(); }) != 0) return 2;
            if (fileStatus != fault.dosError) return 3;
            if (m.keysPending()) return 4;  // the error report waited for its key
            if (!screenContains("73 de QX0TRM")) return 5;
            return 0;
        });
        chmod(".", 0777);
        EXPECT_EQ(failedCheck, 0);
        EXPECT_EQ(readWholeFile(parameterFileName), before);
        EXPECT_EQ(findFiles("*.*"), std::vector<std::string>{parameterFileName});
        chmod(parameterFileName, 0644);
    }
}

// A save killed between writing its replacement and renaming it used to leave the hidden file
// for good. The next start or save removes it; a replacement that another instance is still
// writing (it holds its lock) stays.
TEST_F(ParameterSaveTest, ReplacementsLeftByKilledSavesGoAtTheNextStartOrSave) {
    const struct {
        const char* what;
        void (*next)();
    } cases[] = {
        {"the next start", loadParameters},
        {"the next save", saveParameters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        savedFile(makeFirstSettings);
        std::ofstream(".vidarivo.par.Ab12Cd") << "half a save";
        std::ofstream(".vidarivo.par.Xy34Zw") << "a save in progress";
        const int inProgress = open(".vidarivo.par.Xy34Zw", O_RDONLY);
        ASSERT_EQ(flock(inProgress, LOCK_EX), 0);
        c.next();
        EXPECT_EQ(fileStatus, 0);
        EXPECT_EQ(hiddenReplacements(), std::vector<std::string>{".vidarivo.par.Xy34Zw"});
        close(inProgress);
        std::remove(".vidarivo.par.Xy34Zw");
    }
}

// As root the replacement used to come back rw-r--r-- and owned by root.
TEST_F(ParameterSaveTest, AReplacedFileKeepsItsModeAndOwner) {
    for (const mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        savedFile(makeFirstSettings);
        ASSERT_EQ(chmod(parameterFileName, mode), 0);
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(parameterFileName, nobodyId, nobodyId), 0);
        }
        savedFile(makeSecondSettings);
        struct stat info {};
        ASSERT_EQ(stat(parameterFileName, &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(info.st_uid, root ? nobodyId : geteuid());
    }
}

// Root may write any file, yet a write-protected vidarivo.par is reported as such for every user:
// the start takes the standard settings, the save at the end leaves the file as it is.
TEST_F(ParameterSaveTest, AWriteProtectedFileIsRefusedForEveryUser) {
    const std::string before = savedFile(makeFirstSettings);
    ASSERT_EQ(chmod(parameterFileName, 0444), 0);
    m.typeKeys("  ");  // the two error reports
    loadParameters();
    EXPECT_EQ(fileStatus, 5);
    makeSecondSettings();
    saveParameters();
    EXPECT_EQ(fileStatus, 5);
    EXPECT_EQ(readWholeFile(parameterFileName), before);
    EXPECT_TRUE(hiddenReplacements().empty());
    chmod(parameterFileName, 0644);
}
