// A serial line with modem lines for the built program, where the machine has none: a
// pseudo-terminal whose slave the program opens as its COM device, given modem lines by the
// stand-in driver preloaded into the program (modem_line_stand_in.cpp). The test sets the
// inputs (the key on DSR), reads the outputs the program set (DTR) and, afterwards, how soon
// the program's reads of the lines saw each change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/modem_line_panel.h"
#include "support/scratch_dir.h"

// One change of the inputs as the program met it.
struct ModemLineEdge {
    int inputs = 0;           // after the change (TIOCM bits)
    std::int64_t madeNs = 0;  // CLOCK_MONOTONIC
    std::int64_t seenNs = 0;  // the first read that returned it; 0: never read
    std::int64_t wokeNs = 0;  // the first wait that returned for it; 0: none did
};

class ModemLine {
  public:
    // The line's pseudo-terminal and panel file last as long as the object.
    explicit ModemLine(ModemLineWait wait);
    ~ModemLine();
    ModemLine(const ModemLine&) = delete;
    ModemLine& operator=(const ModemLine&) = delete;

    bool ready() const { return panel_ != nullptr && !device_.empty(); }
    const std::string& device() const { return device_; }  // the COM device to give the program
    // What the program's environment needs: the stand-in preloaded, the device, the panel.
    std::vector<std::string> environment() const;

    void setInputs(int tiocmBits);
    int outputs() const;
    std::vector<ModemLineEdge> edges() const;

  private:
    ScratchDir dir_{"zam-modem-line"};
    int master_ = -1;
    std::string device_;
    std::string panelPath_;
    ModemLinePanel* panel_ = nullptr;
};
