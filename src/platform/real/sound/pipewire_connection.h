// One stream of 16-bit mono samples at 48 kHz on the PipeWire server, with the connection it
// needs: its own loop thread, a context whose data thread runs real-time where the system allows
// it (client-rt.conf: through RealtimeKit where the user may not set it himself), and the
// stream's buffers handled in that real-time thread.
#pragma once

#include "platform/real/sound/pipewire_library.h"

struct PipeWireConnection {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook listener{};
    bool libraryInitialized = false;
};

// Connects a stream the session manager links (`properties` are taken over); false, with
// everything closed again, when no server answers.
bool connectPipeWireStream(PipeWireConnection& c, pw_direction direction, pw_properties* properties,
                           const pw_stream_events& events, void* data);
// The stream's delay to the device in ms, as PipeWire reports it; 0 when unknown.
double pipeWireStreamDelayMs(PipeWireConnection& c);
void closePipeWireConnection(PipeWireConnection& c);
