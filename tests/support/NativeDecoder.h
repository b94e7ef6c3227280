// Decodes a stream the long way round: parsed in native mode, then reconstructed from the blocks.
#pragma once

#include "tests/support/StreamDecoder.h"

namespace support {

// Begins at the first sequence parameter set.
DecodedStream DecodeThroughNativeBlocks(std::span<const uint8_t> stream, decoder::DecoderOptions options = {});

}  // namespace support
