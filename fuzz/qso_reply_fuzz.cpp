// Any decoded transmissions, one a line, answered in turn by the partner station: every reply
// fits the text buffer, empties receivedText and leaves the contact in one of its stages.
#include <cstdint>
#include <string_view>

#include "base/program_state.h"
#include "fuzz_machine.h"
#include "qso/qso_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    try {
        fuzzMachine().reset();
        qsoStage = stageWaitingForCall;
        while (!rest.empty() && !keyerStop) {
            const std::size_t end = rest.find('\n');
            receivedText = rest.substr(0, end);
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            const bool silence = receivedText.empty() || receivedText == " ";
            makeQsoReply();
            FUZZ_CHECK(silence || receivedText.empty());
            FUZZ_CHECK(qsoStage == stageWaitingForCall || qsoStage == stageConversation);
            FUZZ_CHECK(qsoStage == stageWaitingForCall || studentCallKnown);
        }
    } catch (const FuzzStop&) {
    }
    return 0;
}
