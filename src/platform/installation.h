// Installation settings: one small key = value file and an environment variable for each key.
//   file: $ZAM_MORSE_CONFIG, else $XDG_CONFIG_HOME/zam-morse/zam-morse.conf,
//         else ~/.config/zam-morse/zam-morse.conf
//   keys (environment):  audio (ZAM_MORSE_AUDIO)        device | portaudio | wav:PATH |
//                                                      wav-fast:PATH | none
//                        access_code (ZAM_MORSE_ACCESS_CODE)   default 384717
//                        com1..com4 (ZAM_MORSE_COM1..4)        default /dev/ttyS0../dev/ttyS3
//                        lpt1, lpt2 (ZAM_MORSE_LPT1, 2)        default /dev/parport0, 1
//                        printer (ZAM_MORSE_PRINTER)           default: the CUPS default
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

struct InstallationSettings {
    std::string audio = "device";
    std::string accessCode = "384717";
    std::array<std::string, 4> comDevices = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                             "/dev/ttyS3"};
    std::array<std::string, 2> lptDevices = {"/dev/parport0", "/dev/parport1"};
    std::string printer;  // empty: the CUPS default destination
};

// The longest line the access code can be typed in.
constexpr std::size_t accessCodeInputLength = 255;

// The access code as the keyboard types it (CP437), or nothing when the setting is empty or
// cannot be typed (not UTF-8, control characters, longer than the typed line): then no input
// opens the master view.
std::optional<std::string> usableAccessCode(const std::string& setting);

// A settings file that is not a regular file, or is too large, or cannot be read, is left out
// with one line on standard error; a missing file is left out silently.
// Reads the file and the environment (the environment wins). Unknown keys are ignored.
void loadInstallationSettings();
const InstallationSettings& installation();
InstallationSettings& installationForTests();
