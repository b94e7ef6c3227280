/*
 * Maps the three priorities to Windows levels and applies one to the calling thread; a refusal is
 * ignored, since the call is best effort.
 */
#include <windows.h>

#include "platform/Platform.h"

namespace platform {

void SetCurrentThreadPriority(ThreadPriority priority) {
    const int level = priority == ThreadPriority::AboveNormal   ? THREAD_PRIORITY_ABOVE_NORMAL
                      : priority == ThreadPriority::BelowNormal ? THREAD_PRIORITY_BELOW_NORMAL
                                                                : THREAD_PRIORITY_NORMAL;
    SetThreadPriority(GetCurrentThread(), level);
}

}  // namespace platform
