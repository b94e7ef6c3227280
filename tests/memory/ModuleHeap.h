// Watches the module's allocations by replacing the program's operator new. Only Linux lets a program do that for a
// library.
#pragma once

#include <cstdint>

namespace module_heap {

// The bytes that the module's own code has allocated and not released.
int64_t LiveBytes();

// Refuses the module's allocation after the next `count`, once.
void RefuseAfter(int64_t count);
// Whether that allocation has come. Either way, nothing is refused from now on.
bool StopRefusing();

}  // namespace module_heap
