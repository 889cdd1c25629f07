/*
 * Builds one PipeWire stream and takes it down again, in the order its parts need each other:
 * loop, context, core, stream. The loop thread is started first, and its lock is held while the
 * rest is made. A failure past loading the library ends in the same closing function, which
 * handles a half-built connection because it tests each part.
 */
#include "platform/real/sound/pipewire_connection.h"

#include <spa/param/audio/format-utils.h>

#include <cstdint>

#include "platform/real/sound/tone_renderer.h"

namespace {

// Runs with the loop locked. pw_stream_new takes over the properties even when it fails, so only
// the way out before it frees them.
bool connect(PipeWireConnection& c, pw_direction direction, pw_properties* properties,
             const pw_stream_events& events, void* data) {
    c.context = pipewire::pw_context_new(
        pipewire::pw_thread_loop_get_loop(c.loop),
        pipewire::pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    c.core = c.context != nullptr ? pipewire::pw_context_connect(c.context, nullptr, 0) : nullptr;
    if (c.core == nullptr) {
        pipewire::pw_properties_free(properties);
        return false;
    }
    c.stream = pipewire::pw_stream_new(c.core, "Morse", properties);
    if (c.stream == nullptr) return false;
    pipewire::pw_stream_add_listener(c.stream, &c.listener, &events, data);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_S16;
    format.rate = sampleRate;
    format.channels = 1;
    format.position[0] = SPA_AUDIO_CHANNEL_MONO;
    std::uint8_t buffer[512];
    spa_pod_builder builder{};
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    // The built format lies inside `buffer`, which must therefore live until pw_stream_connect has
    // returned.
    const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    const auto flags = static_cast<pw_stream_flags>(
        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    return pipewire::pw_stream_connect(c.stream, direction, PW_ID_ANY, flags, params, 1) == 0;
}

}  // namespace

bool connectPipeWireStream(PipeWireConnection& c, pw_direction direction, pw_properties* properties,
                           const pw_stream_events& events, void* data) {
    if (!pipewire::load()) return false;
    pipewire::pw_init(nullptr, nullptr);
    c.libraryInitialized = true;
    c.loop = pipewire::pw_thread_loop_new("zam-morse-sound", nullptr);
    bool connected = false;
    if (c.loop != nullptr && pipewire::pw_thread_loop_start(c.loop) == 0) {
        pipewire::pw_thread_loop_lock(c.loop);
        connected = connect(c, direction, properties, events, data);
        pipewire::pw_thread_loop_unlock(c.loop);
    } else {
        pipewire::pw_properties_free(properties);
    }
    // Only after the unlock: closing stops the loop thread, which must not be done with its lock
    // held.
    if (!connected) closePipeWireConnection(c);
    return connected;
}

double pipeWireStreamDelayMs(PipeWireConnection& c) {
    pw_time t{};
    pipewire::pw_thread_loop_lock(c.loop);
    const bool known =
        pipewire::pw_stream_get_time_n(c.stream, &t, sizeof t) == 0 && t.rate.denom != 0;
    pipewire::pw_thread_loop_unlock(c.loop);
    // The delay counts ticks of t.rate: 256 ticks of 1/48000 s give 5.33 ms.
    return known ? 1000.0 * static_cast<double>(t.delay) * t.rate.num / t.rate.denom : 0;
}

// The thread stops first, so none of its callbacks runs during the teardown; the loop outlives the
// context built on it. The final reset makes a second close harmless.
void closePipeWireConnection(PipeWireConnection& c) {
    if (c.loop != nullptr) pipewire::pw_thread_loop_stop(c.loop);
    if (c.stream != nullptr) pipewire::pw_stream_destroy(c.stream);
    if (c.core != nullptr) pipewire::pw_core_disconnect(c.core);
    if (c.context != nullptr) pipewire::pw_context_destroy(c.context);
    if (c.loop != nullptr) pipewire::pw_thread_loop_destroy(c.loop);
    if (c.libraryInitialized) pipewire::pw_deinit();
    c = PipeWireConnection{};
}
