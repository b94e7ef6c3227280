// A generated clip for demonstrations, tests and benchmarks: a textured landscape panning at a fractional speed, discs
// crossing it in other directions, and sensor noise. Integer arithmetic makes it the same on every system.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

class Clip {
public:
    // Both sizes are even. Luma noise is uniform within +-`noise`.
    Clip(int width, int height, int noise = 2);

    // The Y, Cb and Cr planes, one after the other.
    std::vector<uint8_t> Planar420(int frame) const;
    // Cb Y Cr Y, rows packed.
    std::vector<uint8_t> Interleaved422(int frame) const;

private:
    // The samples of `plane` along line `y` of the frame, at every `step`th pixel.
    void RenderRow(int plane, int frame, int y, int step, std::span<uint8_t> row) const;

    int width_;
    int height_;
    int noise_;
    std::array<std::vector<uint8_t>, 3> textures_;
};

// Peak signal-to-noise ratio in dB over every `step`th byte from `first` on; 100 for equal data.
double Psnr(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t first = 0, size_t step = 1);

}  // namespace host
