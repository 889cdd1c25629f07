#include "platform/installation.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

InstallationSettings current;

constexpr std::size_t longestLine = 4096;

// One line of the file or one environment variable names each setting.
struct SettingKey {
    const char* fileKey;
    const char* environmentName;
    std::string& (*field)(InstallationSettings&);
};

constexpr SettingKey settingKeys[] = {
    {"audio", "ZAM_MORSE_AUDIO", [](InstallationSettings& s) -> std::string& { return s.audio; }},
    {"access_code", "ZAM_MORSE_ACCESS_CODE",
     [](InstallationSettings& s) -> std::string& { return s.accessCode; }},
    {"com1", "ZAM_MORSE_COM1",
     [](InstallationSettings& s) -> std::string& { return s.comDevices[0]; }},
    {"com2", "ZAM_MORSE_COM2",
     [](InstallationSettings& s) -> std::string& { return s.comDevices[1]; }},
    {"com3", "ZAM_MORSE_COM3",
     [](InstallationSettings& s) -> std::string& { return s.comDevices[2]; }},
    {"com4", "ZAM_MORSE_COM4",
     [](InstallationSettings& s) -> std::string& { return s.comDevices[3]; }},
    {"lpt1", "ZAM_MORSE_LPT1",
     [](InstallationSettings& s) -> std::string& { return s.lptDevices[0]; }},
    {"lpt2", "ZAM_MORSE_LPT2",
     [](InstallationSettings& s) -> std::string& { return s.lptDevices[1]; }},
    {"printer", "ZAM_MORSE_PRINTER",
     [](InstallationSettings& s) -> std::string& { return s.printer; }},
};

std::string_view trimmed(std::string_view s) {
    constexpr std::string_view blanks = " \t\r";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A value may be written in double quotes (to keep blanks at its ends).
std::string_view unquoted(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

std::string configPath() {
    if (const char* named = std::getenv("ZAM_MORSE_CONFIG"); named != nullptr && *named != '\0')
        return named;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(config) + "/zam-morse/zam-morse.conf";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.config/zam-morse/zam-morse.conf";
    return {};
}

void applyLine(InstallationSettings& s, std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() == '#' || line.front() == ';') return;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = unquoted(trimmed(line.substr(equals + 1)));
    for (const auto& k : settingKeys)
        if (key == k.fileKey) k.field(s) = std::string(value);
}

// A missing or unreadable file leaves the defaults. Over-long lines are cut while read.
void applyFile(InstallationSettings& s, const std::string& path) {
    if (path.empty()) return;
    std::ifstream in(path);
    std::string line;
    while (in) {
        line.clear();
        for (int c = in.get(); c != EOF && c != '\n'; c = in.get())
            if (line.size() < longestLine) line.push_back(static_cast<char>(c));
        applyLine(s, line);
    }
}

// A variable that is set and not empty wins over the file.
void applyEnvironment(InstallationSettings& s) {
    for (const auto& k : settingKeys)
        if (const char* v = std::getenv(k.environmentName); v != nullptr && *v != '\0')
            k.field(s) = v;
}

}  // namespace

void loadInstallationSettings() {
    current = InstallationSettings{};
    applyFile(current, configPath());
    applyEnvironment(current);
}

const InstallationSettings& installation() {
    return current;
}
InstallationSettings& installationForTests() {
    return current;
}
