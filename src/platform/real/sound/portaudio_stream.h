// The sound device through PortAudio's default output (ALSA, and through it a sound server):
// a callback stream of small buffers.
#pragma once

#include "platform/real/sound/device_stream.h"

// Opens and starts the stream; `fill` is called for every buffer. False when there is no device.
bool openPortAudioStream(FillDeviceBuffer fill, DeviceStreamInfo& info);
void setPortAudioStreamPlaying(bool playing);  // stopped, the device asks for nothing
long portAudioUnderflows();                    // buffers the device reported it ran short of
void closePortAudioStream();
