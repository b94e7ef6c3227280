// Decodes a stream the long way round: parsed in native mode, then reconstructed from the blocks.
#pragma once

#include <functional>

#include "tests/support/StreamDecoder.h"

namespace decoder {
struct NATIVE_PICTURE_BLOCK;
}

namespace support {

// Sees each block between the parser and the reconstruction, and may change it.
using NativeBlockEdit = std::function<void(decoder::NATIVE_PICTURE_BLOCK&)>;

// Begins at the first sequence parameter set.
DecodedStream DecodeThroughNativeBlocks(std::span<const uint8_t> stream, decoder::DecoderOptions options = {},
                                        const NativeBlockEdit& edit = {});

}  // namespace support
