/*
 * Checks how text settings and outside state turn into the values the program works with. One
 * table of audio settings must parse to a sink kind, path and route, and a list of bad ones must
 * yield a message instead. Print destination states must map to a status byte, and I/O addresses
 * to a printer port index. The port test works on state shared by free functions, so it closes the
 * ports after each configuration.
 */
#include <gtest/gtest.h>

#include "platform/real/ports/parallel_port.h"
#include "platform/real/printer/cups_printer.h"
#include "platform/real/sound/audio_output.h"

namespace {

TEST(AudioSetting, NamesTheSink) {
    const struct {
        const char* setting;
        SinkKind kind;
        const char* path;
        // Rows that leave out the route expect serversOwnFirst; only "portaudio" asks for another.
        DeviceRoute route = DeviceRoute::serversOwnFirst;
    } cases[] = {
        {"device", SinkKind::device, ""},
        {"portaudio", SinkKind::device, "", DeviceRoute::portAudio},
        {"wav:/tmp/a.wav", SinkKind::wavPaced, "/tmp/a.wav"},
        {"wav-fast:out.wav", SinkKind::wavFast, "out.wav"},
        {"none", SinkKind::none, ""},
    };
    for (const auto& c : cases) {
        const std::optional<SinkChoice> choice = parseAudioSetting(c.setting);
        // Ends the test here, since the lines below dereference the optional.
        ASSERT_TRUE(choice) << c.setting;
        EXPECT_EQ(choice->kind, c.kind) << c.setting;
        EXPECT_EQ(choice->path, c.path) << c.setting;
        EXPECT_EQ(choice->route, c.route) << c.setting;
        EXPECT_EQ(audioSettingProblem(c.setting), "") << c.setting;
    }
}

// These used to mean the sound card without a word.
TEST(AudioSetting, ASettingThatNamesNoSinkIsSaidWithTheChoices) {
    // Matching is exact: case and a leading space count, and a wav prefix needs a path after its
    // colon.
    for (const char* setting : {"NONE", " none", "wav", "wav:", "wav-fast:", "", "speaker"}) {
        EXPECT_FALSE(parseAudioSetting(setting)) << setting;
        EXPECT_EQ(audioSettingProblem(setting),
                  std::string("unknown audio setting \"") + setting +
                      "\" (the choices: device, portaudio, none, wav:PATH, wav-fast:PATH); "
                      "using device.");
    }
}

// Lack of paper outranks a stopped queue: state "5" with "paused,media-needed" gives 0x38, not
// 0x18. A reason such as "toner-low-warning" leaves 0x90.
TEST(PrinterStatus, DestinationStateBecomesTheBiosStatusByte) {
    const struct {
        const char* name;
        std::optional<DestinationState> dest;
        int status;
    } cases[] = {
        {"no server or no printer", std::nullopt, 0x30},
        {"idle", DestinationState{"3", "true", "none"}, 0x90},
        {"printing", DestinationState{"4", "true", "none"}, 0x90},
        {"stopped", DestinationState{"5", "true", "paused"}, 0x18},
        {"rejecting jobs", DestinationState{"3", "false", "none"}, 0x18},
        {"out of paper", DestinationState{"3", "true", "media-empty-error"}, 0x38},
        {"paper needed among others", DestinationState{"5", "true", "paused,media-needed"}, 0x38},
        {"other reasons", DestinationState{"3", "true", "toner-low-warning"}, 0x90},
    };
    for (const auto& c : cases) EXPECT_EQ(printerStatusOf(c.dest), c.status) << c.name;
}

TEST(PrinterPort, StatusRegistersOfLpt1AndLpt2) {
    EXPECT_EQ(printerPortIndex(0x379), 0);
    EXPECT_EQ(printerPortIndex(0x279), 1);
    // The status register is one above the base, so 0x378 itself, the data register, has no index.
    EXPECT_FALSE(printerPortIndex(0x378).has_value());
    EXPECT_FALSE(printerPortIndex(0x3FD).has_value());
}

TEST(PrinterPort, MissingDeviceReadsKeyUpAndSaysWhy) {
    configurePrinterPorts({"/nonexistent/parport0", ""});
    // Only bit 0x40 is checked; the other status bits are left open.
    for (int i : {0, 1}) EXPECT_TRUE(readPrinterPortStatus(i) & 0x40) << i;
    EXPECT_EQ(printerPortProblem(0), "/nonexistent/parport0: no such device");
    EXPECT_EQ(printerPortProblem(1), "LPT2: no device set (ZAM_MORSE_LPT2)");
    closePrinterPorts();

    configurePrinterPorts({"/dev/null", ""});  // opens, but is no printer port
    // Asked before any status read, so the reason must be known without one.
    EXPECT_EQ(printerPortProblem(0), "/dev/null: not a printer port");
    EXPECT_TRUE(readPrinterPortStatus(0) & 0x40);
    closePrinterPorts();
}

}  // namespace
