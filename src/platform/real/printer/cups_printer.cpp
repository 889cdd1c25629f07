#include "platform/real/printer/cups_printer.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/models/cp437.h"
#include "platform/real/printer/cups_library.h"
#include "platform/real/process/exit_guard.h"

namespace {

// A server that does not answer within this time counts as no server.
constexpr int connectTimeoutMs = 1500;
// How long one request waits for the server's answer (libcups waits about a second more).
// A server that accepts and never answers thus costs about ten seconds, not minutes.
constexpr double answerTimeoutSeconds = 8.0;
// The library's timeout counts only silence: a server that drips its answer a byte at a time
// would keep a request waiting for ever. The whole of one status query or one print is
// therefore bounded, and a termination signal ends the wait too.
constexpr auto requestLimit = std::chrono::seconds(10);
constexpr auto watchSlice = std::chrono::milliseconds(50);
constexpr const char* jobTitle = "ZAM-Morse";

bool hasReason(std::string_view reasons, std::string_view wanted) {
    while (!reasons.empty()) {
        const auto comma = reasons.find(',');
        std::string_view reason = reasons.substr(0, comma);
        // "media-empty-error", "media-empty-warning" and "media-needed" say the same.
        if (reason.starts_with(wanted)) return true;
        if (comma == std::string_view::npos) break;
        reasons.remove_prefix(comma + 1);
    }
    return false;
}

// Cuts the connection under the library's wait when the request has had its time or the
// program is asked to end: the library then sees the connection closed and returns at once.
struct RequestWatch {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> cut = false;
    std::thread watcher;

    void start(http_t* http) {
        const auto deadline = std::chrono::steady_clock::now() + requestLimit;
        watcher = std::thread([this, http, deadline] {
            std::unique_lock<std::mutex> held(lock);
            while (!finished.wait_for(held, watchSlice, [this] { return done; })) {
                if (std::chrono::steady_clock::now() < deadline && !exitSignalPending()) continue;
                cut = true;
                // Again at every slice: the library may have opened the connection anew.
                shutdown(cups::httpGetFd(http), SHUT_RDWR);
            }
        });
    }
    void stop() {
        if (!watcher.joinable()) return;
        {
            const std::lock_guard<std::mutex> held(lock);
            done = true;
        }
        finished.notify_all();
        watcher.join();
    }
};

// One connection to the server for one status query or one print. After an answer that did
// not come in time, no further request is made on it.
struct Connection {
    http_t* http = nullptr;
    bool timedOut = false;
    RequestWatch watch;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        watch.stop();  // before the connection it watches is closed
        if (http != nullptr) cups::httpClose(http);
    }
    bool usable() const { return http != nullptr && !timedOut && !watch.cut; }
};

int giveUpWaiting(http_t*, void* connection) {
    static_cast<Connection*>(connection)->timedOut = true;
    return 0;
}

// The print server's library is loaded at the first status query or print.
bool connect(Connection& c) {
    if (!cups::load()) return false;
    c.http = cups::httpConnect2(cups::cupsServer(), cups::ippPort(), nullptr, AF_UNSPEC,
                                cups::cupsEncryption(), 1, connectTimeoutMs, nullptr);
    if (c.http == nullptr) return false;
    cups::httpSetTimeout(c.http, answerTimeoutSeconds, giveUpWaiting, &c);
    c.watch.start(c.http);
    return true;
}

// The destination's name: the one given, else the server's default (empty when it has none).
// Asked on the connection itself: libcups' own look-ups open connections with long waits.
std::string destinationName(Connection& c, const std::string& name) {
    if (!name.empty()) return name;
    const char* fallback = cups::cupsGetDefault2(c.http);
    return fallback != nullptr && c.usable() ? fallback : "";
}

std::string attributeText(ipp_t* response, const char* name) {
    ipp_attribute_t* a = cups::ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (a == nullptr) return "";
    switch (cups::ippGetValueTag(a)) {
        case IPP_TAG_ENUM:
        case IPP_TAG_INTEGER:
            return std::to_string(cups::ippGetInteger(a, 0));
        case IPP_TAG_BOOLEAN:
            return cups::ippGetBoolean(a, 0) ? "true" : "false";
        default:
            break;
    }
    std::string text;
    for (int i = 0; i < cups::ippGetCount(a); ++i) {
        const char* v = cups::ippGetString(a, i, nullptr);
        if (v == nullptr) continue;
        if (!text.empty()) text += ',';
        text += v;
    }
    return text;
}

std::optional<DestinationState> queryDestination(Connection& c, const std::string& name) {
    static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    char uri[HTTP_MAX_URI];
    cups::httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                           cups::ippPort(), "/printers/%s", name.c_str());
    ipp_t* request = cups::ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    cups::ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cups::cupsDoRequest(c.http, request, "/");
    std::optional<DestinationState> state;
    if (response != nullptr && c.usable() &&
        cups::cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        state = DestinationState{attributeText(response, "printer-state"),
                                 attributeText(response, "printer-is-accepting-jobs"),
                                 attributeText(response, "printer-state-reasons")};
    }
    cups::ippDelete(response);
    return state;
}

}  // namespace

int printerStatusOf(const std::optional<DestinationState>& d) {
    if (!d) return printerMissingStatus;
    if (hasReason(d->reasons, "media-empty") || hasReason(d->reasons, "media-needed"))
        return printerNoPaperStatus;
    if (d->state == "5" || d->accepting == "false") return printerStoppedStatus;
    return printerReadyStatus;
}

int cupsPrinterStatus(const std::string& name) {
    Connection c;
    if (!connect(c)) return printerStatusOf(std::nullopt);
    const std::string destination = destinationName(c, name);
    if (destination.empty() || !c.usable()) return printerStatusOf(std::nullopt);
    return printerStatusOf(queryDestination(c, destination));
}

bool cupsPrintLines(const std::string& name, const std::vector<std::string>& cp437Lines) {
    Connection c;
    if (!connect(c)) return false;
    const std::string destination = destinationName(c, name);
    if (destination.empty() || !c.usable()) return false;
    std::string text;
    for (const auto& line : cp437Lines) text += cp437ToUtf8Text(line) + "\n";
    const char* d = destination.c_str();
    const int job = cups::cupsCreateJob(c.http, d, jobTitle, 0, nullptr);
    if (job <= 0 || !c.usable()) return false;
    const bool started = cups::cupsStartDocument(c.http, d, job, jobTitle, CUPS_FORMAT_TEXT, 1) ==
                             HTTP_STATUS_CONTINUE &&
                         c.usable();
    const bool written =
        started &&
        cups::cupsWriteRequestData(c.http, text.data(), text.size()) == HTTP_STATUS_CONTINUE &&
        c.usable();
    const bool finished = started && c.usable() &&
                          cups::cupsFinishDocument(c.http, d) <= IPP_STATUS_OK_EVENTS_COMPLETE &&
                          c.usable();
    if (written && finished) return true;
    // A server that stopped answering is not asked again.
    if (c.usable()) cups::cupsCancelJob2(c.http, d, job, 0);
    return false;
}
