// Sound and time from one place: the tone state is rendered sample by sample into the sink the
// installation names, and the sink's clock paces the program.
//   device         the sound device: PipeWire's default sink where PipeWire runs, PulseAudio's
//                  where PulseAudio serves, else PortAudio's default output; the null sink when
//                  there is none. It opens alongside the program's start
//   portaudio      the sound device through PortAudio only
//   wav:PATH       a WAV file paced by the system clock, idle silence included
//   wav-fast:PATH  a WAV file of exactly what was rendered, not paced
//   none           nothing, paced by the system clock
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/real/sound/audio_device.h"
#include "platform/sound.h"

// How far the program may run ahead of the clock on the clock-paced sinks.
inline constexpr int pacedSinkLeadMs = 10;

enum class SinkKind { device, wavPaced, wavFast, none };

struct SinkChoice {
    SinkKind kind = SinkKind::device;
    std::string path;
    DeviceRoute route = DeviceRoute::serversOwnFirst;
};
// Nothing for a setting that names no sink (openAudio then opens the device).
std::optional<SinkChoice> parseAudioSetting(const std::string& setting);
// For a setting that names no sink, the message that says so with the choices; else empty.
std::string audioSettingProblem(const std::string& setting);

// Empty when the sink is open; else the line that says why the WAV file the setting names
// cannot be created (the null sink is then in place).
std::string openAudio(const std::string& setting);
// When writing the WAV file failed during the run (the recording stopped there), the line
// that tells so; empty otherwise. It stays after closeAudio.
const std::string& audioRecordingProblem();
SinkKind audioSinkKind();   // the sink in use (the null sink after a device was given up)
void audioSetTone(int hz);  // 0 ends the side tone too
// The hand key's tone: on the sound device it is made where the device asks for its samples,
// so it follows the key by one device buffer and not by the lead; on the other sinks it is
// audioSetTone(), on the timeline to the sample.
void audioSetSideTone(int hz);
void audioDelay(int ms);  // renders ms * 48 samples of the current state into the sink
// The same for a fraction of a millisecond: the part of a sample left over is carried to the
// next, so a run of them lasts their sum to the sample.
void audioDelayExact(double ms);
// Band conditions mixed into everything rendered from now on (not into the device's side
// tone); stopping fades them out over one edge.
void audioStartBand(const BandConditions& band);
void audioStopBand();
// The program waits for input: a paced sink's timeline follows the wall clock (silence).
void audioIdle();
// The program waited for the hand key to move: a clock-paced sink's timeline is brought back
// to the lead ahead of the clock where steady sampling keeps it, the time waited rendered as
// it sounded (silence, the band), so the next side tone sounds the lead after the key moves.
// The sound device is not quieted: its side tone must start at once.
void audioFollowClock();
// When the next sample rendered will sound, on the monotonic clock: exact for the paced sinks,
// the device's reported latency ahead of now for the device, now for the unpaced file.
std::int64_t audioPositionNs();
// Ends a sounding tone with an edge, lets the device play what is queued, closes the sink.
void closeAudio();
