/*
 * Computes any frame of the clip from its number alone, so frames can be asked for in any order
 * and come out the same. The constructor builds one repeating noise texture per plane. For each
 * line, RenderRow samples the panned texture, draws the discs over it as patches from elsewhere in
 * the same texture, and adds noise to luma. Planar420 and Interleaved422 call it line by line and
 * differ in layout and in how many chroma lines they take. Positions count quarter samples of the
 * full-size picture, for chroma too.
 */
#include "host/Clip.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace host {
namespace {

constexpr int kTextureSize = 1024;  // a power of two: the texture repeats
constexpr int kDiscCount = 5;

// In quarter samples.
struct Offset {
    int x, y;
};
// 3.25 samples across and 1.5 lines down per frame.
constexpr Offset kPanPerFrame{13, 6};

struct Octave {
    int cell;
    int amplitude;
};

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h = (h ^ h >> 15) * 0x2C1B3C6Du;
    h = (h ^ h >> 12) * 0x297A2D39u;
    return h ^ h >> 15;
}

// Between four corner values, at (x, y) of a square of `size`; scaled by size squared.
int Bilinear(int topLeft, int topRight, int bottomLeft, int bottomRight, int x, int y, int size) {
    return (topLeft * (size - x) + topRight * x) * (size - y) + (bottomLeft * (size - x) + bottomRight * x) * y;
}

// Random values on a grid of `cell` samples, interpolated.
int ValueNoise(int x, int y, const Octave& octave, int seed) {
    // The cell must divide the texture size for the edges to meet: with cells of 128 there are 8,
    // and the right corner of column 7 wraps to column 0.
    const int cells = kTextureSize / octave.cell;
    const auto corner = [&](int right, int down) {
        const uint32_t random =
            Hash((x / octave.cell + right) % cells, (y / octave.cell + down) % cells, seed + octave.cell);
        // The cast comes before the subtraction, which would wrap around if unsigned. For an
        // amplitude of 45, 0 to 90 becomes -45 to 45.
        return static_cast<int>(random % (2 * octave.amplitude + 1)) - octave.amplitude;
    };
    return Bilinear(corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 1), x % octave.cell, y % octave.cell,
                    octave.cell) /
           (octave.cell * octave.cell);
}

std::vector<uint8_t> MakeTexture(int seed, std::initializer_list<Octave> octaves) {
    std::vector<uint8_t> texture(kTextureSize * kTextureSize);
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            int value = 128;
            for (const Octave& octave : octaves) value += ValueNoise(x, y, octave, seed);
            // The cast loses nothing as long as the amplitudes add up to 127 or less. The luma
            // octaves add up to 95, which gives 33 to 223.
            texture[y * kTextureSize + x] = static_cast<uint8_t>(value);
        }
    }
    return texture;
}

// Fills `row` from the texture, starting at `start` and moving `step` samples at a time.
void SampleTexture(const std::vector<uint8_t>& texture, Offset start, int step, std::span<uint8_t> row) {
    constexpr int kWrap = kTextureSize - 1;
    // The shift rounds down and the mask keeps the remainder, so negative positions work as well:
    // -5 is sample -2 plus three quarters.
    const uint8_t* upper = &texture[(start.y >> 2 & kWrap) * kTextureSize];
    const uint8_t* lower = &texture[(((start.y >> 2) + 1) & kWrap) * kTextureSize];
    int x = start.x >> 2;
    for (uint8_t& sample : row) {
        const int left = x & kWrap, right = (x + 1) & kWrap;
        sample = static_cast<uint8_t>(
            (Bilinear(upper[left], upper[right], lower[left], lower[right], start.x & 3, start.y & 3, 4) + 8) >> 4);
        // Steps are whole samples, so the fraction in `start` holds for the entire row.
        x += step;
    }
}

// Runs from 0 to `range` and back.
int Bounce(int distance, int range) { return range - std::abs(distance % (2 * range) - range); }

}  // namespace

Clip::Clip(int width, int height, int noise)
    : width_(width),
      height_(height),
      noise_(noise),
      textures_{MakeTexture(1000, {{128, 45}, {32, 28}, {8, 16}, {2, 6}}), MakeTexture(2000, {{128, 30}, {16, 8}}),
                MakeTexture(3000, {{128, 30}, {16, 8}})} {}

void Clip::RenderRow(int plane, int frame, int y, int step, std::span<uint8_t> row) const {
    const std::vector<uint8_t>& texture = textures_[plane];
    SampleTexture(texture, {frame * kPanPerFrame.x, 4 * y + frame * kPanPerFrame.y}, step, row);

    for (int disc = 0; disc < kDiscCount; ++disc) {
        const int radius = height_ / (6 + 2 * disc);
        // Bounce keeps the centre inside the picture: with a range of 192, a distance of 200 comes
        // back to 184.
        const Offset centre{Bounce(disc * 3 * width_ / 2 + frame * (7 + 9 * disc), 4 * width_),
                            Bounce((disc + 1) * height_ + frame * (21 - 4 * disc), 4 * height_)};
        const int down = y - centre.y / 4;
        // Also keeps the square root below from a negative argument.
        if (std::abs(down) >= radius) continue;
        const int halfChord = static_cast<int>(std::sqrt(radius * radius - down * down));
        // Since the centre lies within the picture, `end` is never below `first`, though the two
        // can be equal in a subsampled row.
        const int first = std::max(centre.x / 4 - halfChord, 0) / step;
        const int end = std::min(centre.x / 4 + halfChord, width_) / step;
        const int patch = 700 * (disc + 1);
        // Coordinates relative to the centre make the pattern travel with its disc; `patch` gives
        // each disc a different part of the texture.
        SampleTexture(texture, {4 * first * step - centre.x + patch, 4 * y - centre.y + patch}, step,
                      row.subspan(first, end - first));
    }

    if (plane != 0) return;
    // Seeded by frame and line, so the noise does not depend on which rows were drawn before.
    uint32_t random = Hash(frame, y, 0);
    for (uint8_t& sample : row) {
        random = random * 1664525u + 1013904223u;
        // Scales the upper 16 bits to 0 to 2 * noise, then centres them: a noise of 2 gives -2 to
        // 2.
        sample = static_cast<uint8_t>(
            std::clamp(sample + static_cast<int>((random >> 16) * (2 * noise_ + 1) >> 16) - noise_, 1, 254));
    }
}

std::vector<uint8_t> Clip::Planar420(int frame) const {
    std::vector<uint8_t> planes(size_t(width_) * height_ * 3 / 2);
    std::span<uint8_t> rest = planes;
    for (int plane = 0; plane < 3; ++plane) {
        const int step = plane == 0 ? 1 : 2;
        for (int y = 0; y < height_; y += step, rest = rest.subspan(width_ / step))
            RenderRow(plane, frame, y, step, rest.first(width_ / step));
    }
    return planes;
}

std::vector<uint8_t> Clip::Interleaved422(int frame) const {
    std::vector<uint8_t> pixels(size_t(width_) * height_ * 2), luma(width_), cb(width_ / 2), cr(width_ / 2);
    uint8_t* out = pixels.data();
    for (int y = 0; y < height_; ++y) {
        RenderRow(0, frame, y, 1, luma);
        RenderRow(1, frame, y, 2, cb);
        RenderRow(2, frame, y, 2, cr);
        for (int pair = 0; pair < width_ / 2; ++pair)
            for (uint8_t sample : {cb[pair], luma[2 * pair], cr[pair], luma[2 * pair + 1]}) *out++ = sample;
    }
    return pixels;
}

// `b` must be at least as long as `a`, whose size bounds the loop. Returning 100 for no difference
// avoids a division by zero. Bytes that all differ by 1 give about 48.1 dB.
double Psnr(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t first, size_t step) {
    uint64_t squares = 0, count = 0;
    for (size_t i = first; i < a.size(); i += step, ++count) squares += uint64_t((a[i] - b[i]) * (a[i] - b[i]));
    return squares == 0 ? 100 : 10 * std::log10(255.0 * 255.0 * double(count) / double(squares));
}

}  // namespace host
