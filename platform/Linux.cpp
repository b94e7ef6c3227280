#include "platform/Platform.h"

namespace platform {

// An unprivileged thread can lower its priority but never raise it again, and workers change theirs with every job.
void SetCurrentThreadPriority(ThreadPriority) {}

// Linux has no channel to a debugger, and the standard streams belong to the host.
void DebugOutput(const char*) {}

}  // namespace platform
