// A private CUPS scheduler for tests: its own directory and socket, one queue that prints into
// a file, ended by its process id. CUPS_SERVER points libcups and the lp tools at it.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/processes.h"

class PrivateCups {
  public:
    static constexpr const char* queueName = "zamtextpr";
    PrivateCups() = default;
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;
    ~PrivateCups() { stop(); }  // a failed test still ends its scheduler
    // Starts the scheduler and its queue; on failure says why.
    bool start(std::string& why);
    void stop();
    const std::string& socketPath() const { return socket_; }
    std::string outputPath() const { return dir_ + "/out/printed.txt"; }
    // The file the queue printed into, once a job has written it (empty after 10 s).
    std::string waitForPrintout() const;

  private:
    void writeConfiguration();
    bool spawnScheduler();
    bool waitUntilRunning();

    std::string dir_;
    std::string socket_;
    ChildProcess scheduler_;
};

// The path of a CUPS program (cupsd, lpadmin, cupsenable ...) on PATH or where Debian keeps it;
// empty when it is not installed.
std::string cupsTool(const std::string& name);

bool runQuietly(const std::string& command);
