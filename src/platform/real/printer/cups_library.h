// The print server's client library (libcups), loaded the first time it is needed.
#pragma once

#include <cups/cups.h>

#include "platform/real/process/shared_library.h"

#define ZAM_CUPS_FUNCTIONS(F) \
    F(cupsCancelJob2)         \
    F(cupsCreateJob)          \
    F(cupsDoRequest)          \
    F(cupsEncryption)         \
    F(cupsFinishDocument)     \
    F(cupsGetDefault2)        \
    F(cupsLastError)          \
    F(cupsServer)             \
    F(cupsStartDocument)      \
    F(cupsWriteRequestData)   \
    F(httpAssembleURIf)       \
    F(httpClose)              \
    F(httpConnect2)           \
    F(httpGetFd)              \
    F(httpSetTimeout)         \
    F(ippAddString)           \
    F(ippAddStrings)          \
    F(ippDelete)              \
    F(ippFindAttribute)       \
    F(ippGetBoolean)          \
    F(ippGetCount)            \
    F(ippGetInteger)          \
    F(ippGetString)           \
    F(ippGetValueTag)         \
    F(ippNewRequest)          \
    F(ippPort)

namespace cups {
ZAM_CUPS_FUNCTIONS(ZAM_LIBRARY_POINTER)
bool load();  // false when the library or one of its functions is missing
}  // namespace cups
