/*
 * Runs a throwaway CUPS scheduler whose configuration, spool, logs and socket lie in one scratch
 * directory, with a single queue that copies text jobs unchanged into a file. Starting goes in a
 * fixed order: directories, configuration, environment, scheduler, then the queue, which needs a
 * scheduler that answers. A start that fails part way leaves its remains to stop(), which the
 * destructor also calls.
 */
#include "support/private_cups.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "support/whole_file.h"

namespace {

// The explicit chmod sets the mode whatever the umask is, which matters for the filter script that
// must be executable.
void writeText(const std::string& path, const std::string& text, mode_t mode = 0644) {
    writeWholeFile(path, text);
    chmod(path.c_str(), mode);
}

}  // namespace

std::string cupsTool(const std::string& name) {
    // Debian keeps the scheduler and the queue tools in sbin, off an ordinary user's PATH.
    return toolPath(name, {"/usr/sbin", "/sbin"});
}

bool runQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool PrivateCups::start(std::string& why) {
    for (const char* tool : {"cupsd", "lpadmin", "lpstat", "cupsdisable", "cupsenable"}) {
        if (cupsTool(tool).empty()) {
            why = std::string(tool) + " is not installed (neither on PATH nor in /usr/sbin)";
            return false;
        }
    }
    // The scheduler's socket lies in this directory, and a socket's path has a short limit.
    const std::string base = std::filesystem::temp_directory_path().string();
    // The suffix is 26 characters, so with Linux's 108-byte sun_path the base may have up to 81;
    // the strict comparison leaves room for the closing null.
    const bool shortEnough = base.size() + std::string_view("/zam-cups-XXXXXX/cups.sock").size() <
                             sizeof(sockaddr_un::sun_path);
    dir_ = makeScratchDir("zam-cups", shortEnough ? base : "/tmp");
    if (dir_.empty()) {
        why = "no temporary directory";
        return false;
    }
    chmod(dir_.c_str(), 0755);  // the filter runs as the user lp
    for (const char* sub : {"etc", "spool", "spool/tmp", "cache", "log", "state", "out"}) {
        std::filesystem::create_directories(dir_ + "/" + sub);
    }
    // World-writable with the sticky bit, so that the printing side can create its file here under
    // another user.
    chmod((dir_ + "/out").c_str(), 01777);
    writeConfiguration();
    socket_ = dir_ + "/cups.sock";
    // Set before any child is spawned, so that the lpstat polls and the lpadmin calls below
    // inherit it and reach this scheduler, not the system's.
    setenv("CUPS_SERVER", socket_.c_str(), 1);  // libcups, lpadmin and lpstat all use it
    if (!spawnScheduler()) {
        why = "cupsd could not be started";
        return false;
    }
    if (!waitUntilRunning()) {
        // The logs are copied into the reason now, because stop() deletes them with the directory.
        why = "cupsd did not come up: " + readWholeFile(dir_ + "/log/cupsd.out") +
              readWholeFile(dir_ + "/log/error_log");
        return false;
    }
    const std::string lpadmin = cupsTool("lpadmin");
    // After -p, the option -E enables the queue and lets it accept jobs; placed before -p it would
    // ask for encryption instead. The default is set second, as the queue must exist by then.
    if (!runQuietly(lpadmin + " -p " + std::string(queueName) + " -E -v file://" + outputPath() +
                    " -P " + dir_ + "/textfile.ppd") ||
        !runQuietly(lpadmin + " -d " + std::string(queueName))) {
        why = "the file queue could not be set up";
        return false;
    }
    return true;
}

void PrivateCups::stop() {
    // The scheduler ends before its directory is removed, so it does not write into a tree being
    // deleted. Clearing dir_ lets a second call skip the removal.
    stopChild(scheduler_);
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
    unsetenv("CUPS_SERVER");
}

std::string PrivateCups::waitForPrintout() const {
    std::string text;
    // Each poll overwrites text, so on a timeout the last, empty read is returned.
    waitUntil([&] { return !(text = readWholeFile(outputPath())).empty(); }, 10'000, 50);
    return text;
}

void PrivateCups::writeConfiguration() {
    // No authentication and open locations let lpadmin set up the queue without a password prompt.
    writeText(dir_ + "/etc/cupsd.conf",
              "LogLevel warn\nListen " + dir_ +
                  "/cups.sock\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice is needed for the queue's file: address, which CUPS refuses by default.
    writeText(dir_ + "/etc/cups-files.conf",
              "FileDevice Yes\nServerRoot " + dir_ + "/etc\nRequestRoot " + dir_ +
                  "/spool\nTempDir " + dir_ + "/spool/tmp\nCacheDir " + dir_ + "/cache\nStateDir " +
                  dir_ + "/state\nAccessLog " + dir_ + "/log/access_log\nErrorLog " + dir_ +
                  "/log/error_log\nPageLog " + dir_ +
                  "/log/page_log\nSystemGroup root\nUser lp\nGroup lp\n");
    // CUPS passes a filter the job's file as the sixth argument or, without one, the data on
    // standard input; the expansion then becomes "-", which cat reads as standard input.
    writeText(dir_ + "/passthru", "#!/bin/sh\nexec cat \"${6:--}\"\n", 0755);
    // The cupsFilter line takes text/plain straight to the script, so the output is the job's own
    // text and not a rendered page.
    writeText(
        dir_ + "/textfile.ppd",
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
        "*PCFileName: \"TEXTFILE.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Text to file)\"\n"
        "*ModelName: \"Text to file\"\n*ShortNickName: \"Text to file\"\n"
        "*NickName: \"Text to file\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: "
        "\"1\"\n"
        "*cupsVersion: 2.4\n*cupsFilter: \"text/plain 0 " +
            dir_ +
            "/passthru\"\n"
            "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
            "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
            "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
            "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n");
}

bool PrivateCups::spawnScheduler() {
    // With -f the scheduler stays in the foreground, so this pid remains the one to stop. A valid
    // pid only shows that it was spawned; waitUntilRunning() finds out whether it answers.
    scheduler_ = spawnChild({cupsTool("cupsd"), "-f", "-c", dir_ + "/etc/cupsd.conf", "-s",
                             dir_ + "/etc/cups-files.conf"},
                            false, dir_ + "/log/cupsd.out");
    return scheduler_.pid > 0;
}

bool PrivateCups::waitUntilRunning() {
    bool ended = false;
    // The poll also ends early when the scheduler has died, so a bad configuration fails at once
    // rather than after the full wait; ended tells the two outcomes apart.
    const bool running = waitUntil(
        [&] {
            if (commandOutput("lpstat -r").find("scheduler is running") == 0) return true;
            ended = !childAlive(scheduler_);
            return ended;
        },
        10'000, 100);
    // Forgetting the pid keeps stop() from signalling a number the system may have given to
    // another process.
    if (ended) scheduler_ = ChildProcess{};  // already reaped
    return running && !ended;
}
