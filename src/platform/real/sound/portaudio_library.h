// PortAudio, loaded the first time it is needed.
#pragma once

#include <portaudio.h>

#include "platform/real/process/shared_library.h"

#define ZAM_PORTAUDIO_FUNCTIONS(F) \
    F(Pa_CloseStream)              \
    F(Pa_GetDefaultOutputDevice)   \
    F(Pa_GetDeviceInfo)            \
    F(Pa_GetErrorText)             \
    F(Pa_GetStreamInfo)            \
    F(Pa_Initialize)               \
    F(Pa_OpenStream)               \
    F(Pa_StartStream)              \
    F(Pa_StopStream)               \
    F(Pa_Terminate)

namespace portaudio {
ZAM_PORTAUDIO_FUNCTIONS(ZAM_LIBRARY_POINTER)
bool load();  // false when the library or one of its functions is missing
}  // namespace portaudio
