// The sound device through PipeWire's own protocol, where a PipeWire server runs: PipeWire
// asks for each small buffer from its real-time thread in the graph's own cycle, so no sound
// server queue lies between the key and the speaker (the PulseAudio protocol on PipeWire keeps
// at least 16 ms queued).
#pragma once

#include "platform/real/sound/device_stream.h"

// Connects a playback stream to the default sink and waits until PipeWire asks for the first
// buffer; false (and nothing left open) when no server answers or the stream does not play.
bool openPipeWireStream(FillDeviceBuffer fill, DeviceStreamInfo& info);
// Inactive, the stream is left out of the graph's cycle: nothing is asked for, nothing wakes.
void setPipeWireStreamPlaying(bool playing);
long pipeWireLateCycles();  // calls that came well after their cycle: most likely dropouts
// Asks for a cycle twice as long; its length in ms, 0 at the longest.
double lengthenPipeWireStream();
void closePipeWireStream();
