// Decodes a stream the long way round: parsed in native mode, then reconstructed from the blocks.
#pragma once

#include "tests/support/StreamDecoder.h"

namespace support {

// The stream must begin with a sequence parameter set.
DecodedStream DecodeThroughNativeBlocks(std::span<const uint8_t> stream, decoder::DecoderOptions options = {});

}  // namespace support
