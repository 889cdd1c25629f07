/*
 * Translates the state of a CUPS destination into the BIOS-style status values and sends text to
 * it as a job with one document. Status query and printing each open a connection for that one
 * call, and the Connection destructor releases it on whichever path they return. Printing creates
 * the job, starts the document, writes the text and finishes; if starting or writing fails, the
 * job is cancelled.
 */
#include "platform/real/cups_printer.h"

#include <cups/cups.h>

#include <memory>
#include <string_view>

#include "platform/cp437.h"

namespace {

// A server that does not answer within this time counts as no server.
constexpr int connectTimeoutMs = 1500;
constexpr const char* jobTitle = "ZAM-Morse";

bool hasReason(std::string_view reasons, std::string_view wanted) {
    while (!reasons.empty()) {
        const auto comma = reasons.find(',');
        std::string_view reason = reasons.substr(0, comma);
        // "media-empty-error", "media-empty-warning" and "media-needed" say the same.
        if (reason.starts_with(wanted)) return true;
        // The last reason has no comma after it. Without this break npos + 1 would wrap to 0,
        // nothing would be removed and the loop would not end.
        if (comma == std::string_view::npos) break;
        reasons.remove_prefix(comma + 1);
    }
    return false;
}

struct Connection {
    http_t* http = nullptr;
    cups_dest_t* dest = nullptr;
    ~Connection() {
        if (dest != nullptr) cupsFreeDests(1, dest);
        if (http != nullptr) httpClose(http);
    }
};

// Connects with a short timeout (a server that is not running refuses at once).
bool connect(Connection& c, const std::string& name) {
    c.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          connectTimeoutMs, nullptr);
    if (c.http == nullptr) return false;
    // A null name asks CUPS for the default destination.
    c.dest = cupsGetNamedDest(c.http, name.empty() ? nullptr : name.c_str(), nullptr);
    return c.dest != nullptr;
}

std::string option(const cups_dest_t* d, const char* key) {
    // cupsGetOption gives null for an option the destination lacks, and a std::string must not be
    // built from null.
    const char* v = cupsGetOption(key, d->num_options, d->options);
    return v != nullptr ? v : "";
}

}  // namespace

int printerStatusOf(const std::optional<DestinationState>& d) {
    if (!d) return printerMissingStatus;
    // Paper is checked before the state: a printer that stopped because it ran out would otherwise
    // be reported only as stopped.
    if (hasReason(d->reasons, "media-empty") || hasReason(d->reasons, "media-needed"))
        return printerNoPaperStatus;
    // In IPP, printer-state 5 means stopped.
    if (d->state == "5" || d->accepting == "false") return printerStoppedStatus;
    return printerReadyStatus;
}

int cupsPrinterStatus(const std::string& name) {
    Connection c;
    if (!connect(c, name)) return printerStatusOf(std::nullopt);
    return printerStatusOf(DestinationState{option(c.dest, "printer-state"),
                                            option(c.dest, "printer-is-accepting-jobs"),
                                            option(c.dest, "printer-state-reasons")});
}

bool cupsPrintLines(const std::string& name, const std::vector<std::string>& cp437Lines) {
    Connection c;
    if (!connect(c, name)) return false;
    std::string text;
    for (const auto& line : cp437Lines) text += cp437ToUtf8Text(line) + "\n";
    const int job = cupsCreateJob(c.http, c.dest->name, jobTitle, 0, nullptr);
    if (job <= 0) return false;
    if (cupsStartDocument(c.http, c.dest->name, job, jobTitle, CUPS_FORMAT_TEXT, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(c.http, c.dest->name, job, 0);
        return false;
    }
    if (cupsWriteRequestData(c.http, text.data(), text.size()) != HTTP_STATUS_CONTINUE) {
        // The open document request has to end before the same connection can carry the cancel.
        cupsFinishDocument(c.http, c.dest->name);
        cupsCancelJob2(c.http, c.dest->name, job, 0);
        return false;
    }
    return cupsFinishDocument(c.http, c.dest->name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
}
