// Files and servers that are not what the program expects: a FIFO or a device where a file
// should be, a print server that accepts and never answers, a recording that cannot be made or
// runs out of room. The program says so and goes on, or ends with a clear line; it never hangs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/e2e_assertions.h"
#include "e2e/e2e_support.h"

namespace {

using namespace std::chrono_literals;

// A local socket that takes connections (the kernel queues them) and never says a word.
class SilentServer {
  public:
    explicit SilentServer(const std::string& path) : path_(path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 && path.size() < sizeof address.sun_path &&
                     bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     listen(fd_, 16) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) close(fd_);
        unlink(path_.c_str());
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool listening() const { return listening_; }
    int fd() const { return fd_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

// A local socket whose server answers every request one piece at a time, a piece every half
// second, for ever: the status line, then header after header. Pieces are single bytes or
// whole header lines.
class DrippingServer {
  public:
    enum class Piece { byte, line };
    DrippingServer(const std::string& path, Piece piece) : listening_(path), piece_(piece) {
        fcntl(listening_.fd(), F_SETFL, O_NONBLOCK);
        thread_ = std::thread([this] { serve(); });
    }
    ~DrippingServer() {
        stop_ = true;
        thread_.join();
        for (const Client& c : clients_) close(c.fd);
    }
    DrippingServer(const DrippingServer&) = delete;
    DrippingServer& operator=(const DrippingServer&) = delete;
    bool listening() const { return listening_.listening(); }

  private:
    struct Client {
        int fd;
        std::size_t sent;
    };
    static constexpr std::string_view statusLine = "HTTP/1.1 200 OK\r\n";
    static constexpr std::string_view headerLine = "X-Drip: 1\r\n";

    std::string_view next(std::size_t sent) const {
        const bool inStatus = sent < statusLine.size();
        const std::string_view text = inStatus ? statusLine : headerLine;
        const std::size_t at = inStatus ? sent : (sent - statusLine.size()) % headerLine.size();
        return piece_ == Piece::byte ? text.substr(at, 1) : text.substr(at);
    }
    void serve() {
        auto nextDrip = std::chrono::steady_clock::now();
        while (!stop_) {
            const int client = accept4(listening_.fd(), nullptr, nullptr, SOCK_NONBLOCK);
            if (client >= 0) clients_.push_back({client, 0});
            char request[4096];
            for (const Client& c : clients_)
                while (read(c.fd, request, sizeof request) > 0) {
                }
            if (std::chrono::steady_clock::now() >= nextDrip) {
                for (Client& c : clients_) {
                    const std::string_view piece = next(c.sent);
                    if (send(c.fd, piece.data(), piece.size(), MSG_NOSIGNAL) > 0)
                        c.sent += piece.size();
                }
                nextDrip += 500ms;
            }
            sleepMs(20);
        }
    }
    SilentServer listening_;
    Piece piece_;
    std::vector<Client> clients_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// A silent run whose print server listens at the socket.
TerminalOptions printServerOptions(const std::string& socketPath) {
    TerminalOptions options;
    options.audio = "none";
    options.environment = {"CUPS_SERVER=" + socketPath};
    return options;
}

// From the start to the option box after a short group text.
bool reachPrintOptions(Terminal& t) {
    StoredSettings stored;
    stored.speedCpm = 300;
    stored.groupCharCount = 5;
    if (!startAtMainMenu(t, stored)) return false;
    t.key("0");
    if (!t.waitFor("1. Randomgroups with:")) return false;
    t.key("1");
    if (!t.waitFor("Press any key or press \"O\" for other options", 60s)) return false;
    t.key("o");
    return t.waitFor("\"P\"  PRINT  TEXT");
}

// A name in the temporary directory that no other test run uses.
std::string privateTemporaryPath(const std::string& suffix) {
    return (std::filesystem::temp_directory_path() /
            ("zam-e2e-odd-" + std::to_string(getpid()) + "." + suffix))
        .string();
}

// A local socket's path has a short limit: under a long TMPDIR the socket goes to /tmp.
std::string privateSocketPath(const std::string& suffix) {
    const std::string path = privateTemporaryPath(suffix);
    if (path.size() < sizeof(sockaddr_un::sun_path)) return path;
    return "/tmp/zam-e2e-odd-" + std::to_string(getpid()) + "." + suffix;
}

// Lines the program wrote on the normal screen after it ended, wrapped ones whole.
bool toldAfterTheEnd(const Terminal& t, const std::string& line) {
    for (int i = 0; i < 100; ++i) {
        if (t.joinedLines().find(line) != std::string::npos) return true;
        sleepMs(50);
    }
    return false;
}

void leaveFromMainMenu(Terminal& t) {
    ASSERT_TRUE(shows(t, mainMenuShown));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
}

}  // namespace

// The start used to stay on a black screen, waiting for a writer to the FIFO.
TEST(OddFiles, AFifoNamedVidarivoParIsReportedAndTheStandardSettingsApply) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    ASSERT_EQ(mkfifo(t.path("vidarivo.par").c_str(), 0644), 0);
    t.start();
    ASSERT_TRUE(shows(t, "Dos ERROR Nr.: 5  -  Zugriff verweigert", 10s));
    t.key("Enter");
    ASSERT_TRUE(shows(t, mainMenuShown));
    EXPECT_TRUE(shows(t, " speed: 60+ 0 ║ tone: 800 ║ space: 3 ║ chars: 180 ║ Zif: off"));
    leaveFromMainMenu(t);
    // The save at the end put a regular file in its place.
    struct stat info {};
    ASSERT_EQ(stat(t.path("vidarivo.par").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 174);
}

// /dev/zero used to be read without end at full speed; a FIFO blocked the start. The line is
// written before the screen is taken, so it is there once the program has ended.
TEST(OddFiles, ASettingsFileThatIsNoFileGivesOneLineAndTheDefaults) {
    const std::string fifo =
        (std::filesystem::temp_directory_path() / ("zam-e2e-" + std::to_string(getpid()) + ".conf"))
            .string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& config : {std::string("/dev/zero"), fifo}) {
        TerminalOptions options;
        options.audio = "none";
        options.environment = {"ZAM_MORSE_CONFIG=" + config};
        Terminal t(options);
        writeParameterFile(t.path("vidarivo.par"), StoredSettings{});
        t.start();
        ASSERT_TRUE(t.waitFor(mainMenuShown, 10s)) << config << "\n" << t.screenText();
        leaveFromMainMenu(t);
        EXPECT_TRUE(toldAfterTheEnd(t, "zam-morse: settings file " + config +
                                           " is not a regular file; using the default settings."))
            << t.joinedLines();
    }
    unlink(fifo.c_str());
}

// The installation's access code is empty: a bare Enter used to open the master view.
TEST(OddFiles, AnEmptyAccessCodeKeepsTheMasterViewShutAndSaysSoInTheLog) {
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    writeWholeFile(t.path("none.conf"), "access_code =   # none given\n");
    writeParameterFile(t.path("vidarivo.par"), StoredSettings{});
    t.start();
    ASSERT_TRUE(shows(t, mainMenuShown));
    leaveFromMainMenu(t);
    const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
    const std::string line =
        "zam-morse: the access code is empty or cannot be typed; the master view is disabled.\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;  // once
}

// A server that takes the connection and never answers used to freeze "P" for about three
// minutes with "Please wait !!!" never reaching the screen.
TEST(OddFiles, APrintServerThatNeverAnswersGivesThePrinterErrorWithinSeconds) {
    const std::string socketPath = privateSocketPath("cups.sock");
    SilentServer server(socketPath);
    ASSERT_TRUE(server.listening());
    Terminal run(printServerOptions(socketPath));
    ASSERT_TRUE(reachPrintOptions(run)) << run.screenText();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto asked = std::chrono::steady_clock::now();
        run.key(attempt == 0 ? "p" : "r");
        EXPECT_TRUE(shows(run, "Please wait !!!", 2s));
        ASSERT_TRUE(shows(run, "Printer-error Code No.:48 - Printercabel is disconnect!", 30s));
        const auto waited = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(waited, 15s) << "the printer error came after "
                               << std::chrono::duration<double>(waited).count() << " s";
        ASSERT_TRUE(shows(run, "Press any key - \"R\" for repeat!"));
    }
    run.key("Enter");
    ASSERT_TRUE(shows(run, "\"P\"  PRINT  TEXT"));
    run.key("Enter");
    run.key("Escape");
    leaveFromMainMenu(run);
}

// A recording asked for and impossible used to record nothing and say nothing.
TEST(OddFiles, AWavFileThatCannotBeCreatedStopsTheStartWithOneLine) {
    const std::string wav = privateTemporaryPath("missing") + "/out.wav";
    TerminalOptions options;
    options.audio = "none";
    options.environment = {"ZAM_MORSE_AUDIO=wav:" + wav};
    Terminal t(options);
    t.start();
    EXPECT_EQ(t.waitForExit(10s), 1);
    EXPECT_TRUE(
        toldAfterTheEnd(t, "zam-morse: cannot record to " + wav + ": No such file or directory."))
        << t.joinedLines();
    EXPECT_EQ(t.paneFormat("#{alternate_on}"), "0");
}

// A full disk (here a file-size limit) used to stop the recording without a word. It is
// logged, and told in one line after the program has left the full screen.
TEST(OddFiles, ARecordingThatRunsOutOfRoomIsToldAfterTheScreenIsLeft) {
    TerminalOptions options;
    options.audio = "wav";
    options.launcher = "prlimit --fsize=200000";  // about two seconds of paced recording
    Terminal t(options);
    writeParameterFile(t.path("vidarivo.par"), StoredSettings{});
    t.start();
    ASSERT_TRUE(shows(t, mainMenuShown));
    // The paced recording writes the silence of the menu, too, until the limit stops it.
    const std::string logPath = t.path("state/zam-morse/zam-morse.log");
    EXPECT_TRUE(waitUntil([&] {
        return readWholeFile(logPath).find("zam-morse: the recording to ") != std::string::npos;
    }));
    t.key("x");
    EXPECT_EQ(t.waitForExit(), 0);
    const std::string told = "zam-morse: the recording to " + t.wavPath() + " stopped after ";
    EXPECT_TRUE(toldAfterTheEnd(t, told)) << t.joinedLines();
    EXPECT_TRUE(toldAfterTheEnd(t, "s: File too large.")) << t.joinedLines();
    const std::string log = readWholeFile(t.path("state/zam-morse/zam-morse.log"));
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_LE(readWholeFile(t.wavPath()).size(), 200000u);
}

// A link at the log's path used to have its target emptied at every start (as root, a link to
// a system file would empty it), and a link at the history's path had exercise lines appended
// to its target. Neither link is followed; the log's is said on the normal screen.
TEST(OddFiles, LinksAtTheLogAndHistoryPathsLeaveTheirTargetsAlone) {
    const std::string logTarget = privateTemporaryPath("log-target");
    const std::string historyTarget = privateTemporaryPath("history-target");
    writeWholeFile(logTarget, "not a log\n");
    writeWholeFile(historyTarget, "not a history\n");
    TerminalOptions options;
    options.audio = "none";
    Terminal t(options);
    std::filesystem::create_directories(t.path("state/zam-morse"));
    const std::string log = t.path("state/zam-morse/zam-morse.log");
    ASSERT_EQ(symlink(logTarget.c_str(), log.c_str()), 0);
    ASSERT_EQ(symlink(historyTarget.c_str(), t.path(".zam-morse-history.tsv").c_str()), 0);
    writeParameterFile(t.path("vidarivo.par"), StoredSettings{});
    t.start();
    ASSERT_TRUE(shows(t, mainMenuShown));
    ASSERT_TRUE(sendWithKeyboardFromMainMenu(t, "e")) << t.screenText();
    leaveFromMainMenu(t);
    EXPECT_TRUE(toldAfterTheEnd(t, "zam-morse: the log " + log +
                                       " is a symbolic link and is left alone; this run keeps "
                                       "no log."))
        << t.joinedLines();
    EXPECT_EQ(readWholeFile(logTarget), "not a log\n");
    EXPECT_EQ(readWholeFile(historyTarget), "not a history\n");
    EXPECT_TRUE(std::filesystem::is_symlink(log));
    unlink(logTarget.c_str());
    unlink(historyTarget.c_str());
}

// A server that sends its answer a byte or a header line every half second used to keep
// "Please wait !!!" up for minutes, every piece starting the library's timeout anew; a
// termination signal then did nothing, and only SIGKILL ended the program, its terminal left
// raw. The whole request is bounded now, and the signal ends the program during the wait as
// at any other moment: the terminal given back, the settings of the run not saved.
TEST(OddFiles, APrintServerThatDripsItsAnswerGivesThePrinterErrorAndYieldsToSignals) {
    const struct {
        const char* what;
        DrippingServer::Piece piece;
    } cases[] = {{"a byte at a time", DrippingServer::Piece::byte},
                 {"a header line at a time", DrippingServer::Piece::line}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string socketPath = privateSocketPath("drip.sock");
        DrippingServer server(socketPath, c.piece);
        ASSERT_TRUE(server.listening());
        Terminal run(printServerOptions(socketPath));
        ASSERT_TRUE(reachPrintOptions(run)) << run.screenText();
        const std::string settingsBefore = readWholeFile(run.path("vidarivo.par"));
        const auto asked = std::chrono::steady_clock::now();
        run.key("p");
        ASSERT_TRUE(shows(run, "Printer-error Code No.:48 - Printercabel is disconnect!", 60s));
        const auto waited = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(waited, 15s) << std::chrono::duration<double>(waited).count() << " s";
        ASSERT_TRUE(shows(run, "Press any key - \"R\" for repeat!"));

        run.key("r");
        ASSERT_TRUE(shows(run, "Please wait !!!", 2s));
        sleepMs(2000);  // well into the wait
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(run.programPid(), SIGTERM), 0);
        EXPECT_EQ(run.waitForExit(5s), 128 + SIGTERM) << run.screenText();
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 2s);
        EXPECT_EQ(run.paneFormat("#{alternate_on}"), "0");
        EXPECT_EQ(readWholeFile(run.path("vidarivo.par")), settingsBefore);
    }
}
