// Whether the module is running. Any thread may ask or change it.
#pragma once

namespace plugin {

// Does nothing when the module already runs. The host starts it, and so does the first instance of a host that did not.
void StartModule();
void StopModule();
bool IsModuleStarted();

}  // namespace plugin
