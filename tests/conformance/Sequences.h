// A decoder serves one picture size, but a conformance stream may change its size at an IDR picture.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Cuts `stream` where the size changes. Each piece is a stream of its own: it opens with the sequence parameter set
// of its first slice, then repeats every parameter set sent before that slice. What precedes the first sound slice
// is a piece too, normally without pictures.
std::vector<std::vector<uint8_t>> SplitAtSizeChanges(std::span<const uint8_t> stream);
