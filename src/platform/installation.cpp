#include "platform/installation.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"
#include "platform/models/cp437.h"
#include "platform/safe_open.h"

namespace {

InstallationSettings current;

constexpr std::size_t longestLine = 4096;
// A settings file is a few lines; anything larger is no settings file.
constexpr std::size_t largestFile = 64 * 1024;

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

// A "#" at the start or after white space begins a comment, outside double quotes.
std::string_view withoutComment(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        const bool afterBlank = i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t';
        if (line[i] == '#' && !quoted && afterBlank) return line.substr(0, i);
    }
    return line;
}

void applyLine(InstallationSettings& s, std::string_view line) {
    line = trimmed(withoutComment(line));
    if (line.empty() || line.front() == ';') return;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = unquoted(trimmed(line.substr(equals + 1)));
    for (const auto& k : settingKeys)
        if (key == k.fileKey) k.field(s) = std::string(value);
}

void warnAboutFile(const std::string& path, const char* problem) {
    logLine("settings file " + path + " " + problem + "; using the default settings.");
}

// The whole file, read only if it is a regular file of a settings file's size. A missing file
// gives nothing silently; any other failure says so in one line on standard error.
std::optional<std::string> readSettingsFile(const std::string& path) {
    const OpenedFile file = openRegularFile(path, false);
    if (file.notRegular) {
        warnAboutFile(path, "is not a regular file");
        return std::nullopt;
    }
    if (file.fd < 0) {
        if (file.error != ENOENT) warnAboutFile(path, std::strerror(file.error));
        return std::nullopt;
    }
    std::string text;
    char block[4096];
    ssize_t n = 0;
    while (text.size() <= largestFile && (n = read(file.fd, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(n));
    const int error = errno;
    close(file.fd);
    if (n < 0) {
        warnAboutFile(path, std::strerror(error));
        return std::nullopt;
    }
    if (text.size() > largestFile) {
        warnAboutFile(path, "is larger than 64 KiB");
        return std::nullopt;
    }
    return text;
}

// Over-long lines are cut.
void applyFile(InstallationSettings& s, const std::string& path) {
    if (path.empty()) return;
    const std::optional<std::string> text = readSettingsFile(path);
    if (!text) return;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        applyLine(s, line.substr(0, std::min(line.size(), longestLine)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

// A variable that is set and not empty wins over the file.
void applyEnvironment(InstallationSettings& s) {
    for (const auto& k : settingKeys)
        if (const char* v = std::getenv(k.environmentName); v != nullptr && *v != '\0')
            k.field(s) = v;
}

}  // namespace

std::optional<std::string> usableAccessCode(const std::string& setting) {
    const std::optional<std::string> code = utf8ToCp437(setting);
    if (!code || code->empty() || code->size() > accessCodeInputLength) return std::nullopt;
    // Every character must be one a typed line takes; CP437 has no key for a character it lacks.
    const bool typeable = std::all_of(code->begin(), code->end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= ' ' && byte != cp437Missing;
    });
    if (!typeable) return std::nullopt;
    return code;
}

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
