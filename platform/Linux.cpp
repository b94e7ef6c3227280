#include "platform/Platform.h"

namespace platform {

// An unprivileged thread can lower its priority but never raise it again, and workers change theirs with every job.
void SetCurrentThreadPriority(ThreadPriority) {}

}  // namespace platform
