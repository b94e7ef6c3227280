// The codec's offer to the host: its compressed formats, and the uncompressed ones that go with them.
#pragma once

#include "plugin/capabilities/CapabilityInfo.h"

namespace codec {

plugin::CapabilityInfo_t CodecCapabilities();

}  // namespace codec
