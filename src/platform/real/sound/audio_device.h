// The sound device: a stream whose callback is fed from a lock-free ring, through PipeWire's
// own protocol where PipeWire runs, PulseAudio's where PulseAudio serves, else PortAudio. An
// empty ring plays silence, so a program that waits in a menu never clicks or underruns; a
// stream that has been quiet a while is stopped, so the waiting costs nothing either. The hand
// key's side tone is made in the callback itself and added to what the ring plays. A stream
// that stops taking samples is opened again in the background; meanwhile writes fail.
#pragma once

#include <cstdint>
#include <span>
#include <string>

enum class DeviceRoute {
    serversOwnFirst,  // PipeWire's, then PulseAudio's own protocol, else PortAudio
    portAudio,        // PortAudio's default output only
};

// Opens the device at 48 kHz mono and writes to the log what it is. False when there is none.
bool openAudioDevice(DeviceRoute route);
// The same in a thread of its own: the program goes on meanwhile.
void startOpeningAudioDevice(DeviceRoute route);
bool audioDeviceOpening();
bool waitForAudioDevice();  // until the opening ends; true when the device plays
bool audioDeviceAbsent();   // none opened (lost ones are being opened again)
// Queues the samples and blocks while more than the lead is queued. False while the device
// is not playing: opening, or stalled for a quarter of a second (it is then opened again).
bool writeAudioDevice(std::span<const std::int16_t> samples);
bool audioDeviceStarved();  // the ring ran empty since the last write
// The side tone's state (a frequency as for a tone, 0 off); it sounds from the next buffer on.
void setAudioDeviceSideTone(int hz);
// Stops the stream when nothing is queued, no side tone sounds and the last samples have had
// time to play; the next write or side tone starts it again.
void quietAudioDevice();
bool audioDeviceRunning();             // playing and not stopped while quiet
double audioDeviceOutputLatencyMs();   // as the device reports it; 0 when none is open
std::string audioDeviceSoundSystem();  // "PipeWire", "PulseAudio" or "PortAudio"; empty: none
long audioDeviceUnderflows();          // buffers the device reported it ran short of
bool audioDeviceRealTime();            // its threads got real-time scheduling
// Waits until the queued samples are played (bounded), then closes the device.
void closeAudioDevice();
