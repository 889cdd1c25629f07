// The sound device through PulseAudio's own protocol, where a PulseAudio server serves: a
// playback stream with a short target length that asks for small pieces, filled in the
// threaded main loop's thread (real-time where the system allows it). No ALSA plugin lies
// between, whose start and buffering stall on a busy server.
#pragma once

#include "platform/real/sound/device_stream.h"

// Connects to the server (never starting one) and waits until the stream asks for its first
// samples; false, and nothing left open, when no server answers in time.
bool openPulseStream(FillDeviceBuffer fill, DeviceStreamInfo& info);
void setPulseStreamPlaying(bool playing);  // corked, the server asks for nothing
long pulseUnderflows();                    // times the server ran short of samples
// Doubles the target length and the request size; their new latency in ms, 0 at the longest.
double lengthenPulseStream();
void closePulseStream();
