// The sound device through PortAudio: a callback stream fed from a lock-free ring. An empty
// ring plays silence, so a program that waits in a menu never clicks or underruns. The hand
// key's side tone is made in the callback itself and added to what the ring plays.
#pragma once

#include <cstdint>
#include <span>

// Opens the default output device at 48 kHz mono. False when there is none.
bool openAudioDevice();
// Queues the samples and blocks while more than the lead is queued. Returns false when the
// device stopped taking samples for a quarter of a second; it is given up then.
bool writeAudioDevice(std::span<const std::int16_t> samples);
bool audioDeviceStarved();  // the ring ran empty since the last write
// The side tone's state (a frequency as for a tone, 0 off); it sounds from the next buffer on.
void setAudioDeviceSideTone(int hz);
double audioDeviceOutputLatencyMs();  // as the device reports it; 0 when none is open
long audioDeviceUnderflows();         // buffers the device reported it ran short of
bool audioDeviceRealTime();           // its threads got real-time scheduling
// Waits until the queued samples are played (bounded), then closes the device.
void closeAudioDevice();
