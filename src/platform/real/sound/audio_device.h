// The sound device: a stream whose callback is fed from a lock-free ring, through PipeWire
// where it runs and else through PortAudio. An empty ring plays silence, so a program that
// waits in a menu never clicks or underruns. The hand key's side tone is made in the callback
// itself and added to what the ring plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class DeviceRoute {
    pipeWireFirst,  // PipeWire's default sink when it plays, else PortAudio's default output
    portAudio,      // PortAudio's default output only
};

// Opens the device at 48 kHz mono and writes to the log what it is. False when there is none.
bool openAudioDevice(DeviceRoute route);
// Queues the samples and blocks while more than the lead is queued. Returns false when the
// device stopped taking samples for a quarter of a second; it is given up then.
bool writeAudioDevice(std::span<const std::int16_t> samples);
bool audioDeviceStarved();  // the ring ran empty since the last write
// The side tone's state (a frequency as for a tone, 0 off); it sounds from the next buffer on.
void setAudioDeviceSideTone(int hz);
double audioDeviceOutputLatencyMs();   // as the device reports it; 0 when none is open
std::string audioDeviceSoundSystem();  // "PipeWire" or "PortAudio"; empty when none is open
long audioDeviceUnderflows();          // buffers the device reported it ran short of
bool audioDeviceRealTime();            // its threads got real-time scheduling
// Waits until the queued samples are played (bounded), then closes the device.
void closeAudioDevice();
