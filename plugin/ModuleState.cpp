#include "plugin/ModuleState.h"

#include <atomic>

#include "conversion/raster/ResizeDispatch.h"

namespace plugin {
namespace {

std::atomic<bool> moduleStarted = false;

}  // namespace

void StartModule() {
    if (moduleStarted) return;
    // Two threads may get here together; both choose the same level.
    conversion::SelectResizeCpuLevel();
    moduleStarted = true;
}

void StopModule() { moduleStarted = false; }

bool IsModuleStarted() { return moduleStarted; }

}  // namespace plugin
