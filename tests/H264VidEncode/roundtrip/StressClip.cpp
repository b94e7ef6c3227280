#include "tests/H264VidEncode/roundtrip/StressClip.h"

#include <algorithm>
#include <array>
#include <random>

namespace encoder::test {
namespace {

// Draws the same numbers with every standard library.
class Dice {
public:
    int below(int limit) { return static_cast<int>(generator_() >> 8) % limit; }
    int within(int reach) { return below(2 * reach + 1) - reach; }

private:
    std::minstd_rand generator_;
};

template <typename Paint>
Frame Painted(int width, int height, const Paint& paint) {
    Frame frame(width, height);
    for (int plane = 0; plane < 3; ++plane) {
        for (int y = 0; y < frame.plane_height(plane); ++y) {
            for (int x = 0; x < frame.plane_width(plane); ++x) {
                frame.at(plane, x, y) = static_cast<uint8_t>(std::clamp<int>(paint(plane, x, y), 0, 255));
            }
        }
    }
    return frame;
}

Frame Noise(int width, int height, Dice& dice) {
    return Painted(width, height, [&](int, int, int) { return dice.below(256); });
}

// Smooth enough for a search to slide towards the right vector.
Frame Texture(int width, int height, Dice& dice) {
    constexpr int kGrain = 4;
    const Frame knots = Noise(width, height, dice);
    return Painted(width, height, [&](int plane, int x, int y) {
        int sum = 0;
        for (int i = 0; i < kGrain * kGrain; ++i)
            sum += knots.sample(plane, (x + i % kGrain) / kGrain, (y + i / kGrain) / kGrain);
        return sum / (kGrain * kGrain);
    });
}

struct Area {
    int x, y, width, height;
};

class Patchwork {
public:
    Patchwork(const Frame& past, const Frame& future, Dice& dice)
        : sources_{&past, &future}, dice_(dice), frame_(past) {
        for (int y = 0; y + kMbSize <= past.height; y += kMbSize) {
            for (int x = 0; x + kMbSize <= past.width; x += kMbSize) split({x, y, kMbSize, kMbSize});
        }
    }

    const Frame& frame() const { return frame_; }

private:
    enum Direction { kPast, kFuture, kBoth, kDirections };

    // The parts of an 8x8 block share their direction.
    void split(Area area) {
        const int columns = 1 + dice_.below(2);
        const int rows = 1 + dice_.below(2);
        const int shared_direction = dice_.below(kDirections);
        for (int i = 0; i < columns * rows; ++i) {
            const int width = area.width / columns;
            const int height = area.height / rows;
            const Area part{area.x + i % columns * width, area.y + i / columns * height, width, height};
            if (width == 8 && height == 8 && area.width == kMbSize) {
                split(part);
            } else {
                fill(part, area.width == kMbSize ? dice_.below(kDirections) : shared_direction);
            }
        }
    }

    void fill(Area area, int direction) {
        // Each list is searched alone, so a blend is found only when it stands still.
        const int reach = direction == kBoth && area.width * area.height > 64 ? 0 : 1;
        const std::array shifts = {dice_.within(reach), dice_.within(reach), dice_.within(reach), dice_.within(reach)};
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) {
                const int past = sources_[kPast]->sample(0, x + shifts[0], y + shifts[1]);
                const int future = sources_[kFuture]->sample(0, x + shifts[2], y + shifts[3]);
                frame_.at(0, x, y) = direction == kPast     ? past
                                     : direction == kFuture ? future
                                                            : (past + future + 1) / 2;
            }
        }
    }

    std::array<const Frame*, 2> sources_;
    Dice& dice_;
    Frame frame_;
};

void AppendPatchwork(std::vector<Frame>& clip, int width, int height, Dice& dice) {
    clip.push_back(Texture(width, height, dice));
    for (int run = 0; run < 3; ++run) {
        const Frame past = clip.back();
        const Frame moved = Patchwork(past, past, dice).frame();
        const Frame future = Painted(width, height, [&](int plane, int x, int y) {
            return moved.sample(plane, x, y) + (plane == 0 ? dice.within(24) : 0);
        });
        for (int i = 0; i < 2; ++i) clip.push_back(Patchwork(past, future, dice).frame());
        clip.push_back(future);
    }
}

// The odd rows of some regions are taken half a picture later.
bool IsLate(int plane, int x, int y) {
    const int region = plane == 0 ? 32 : 16;
    return y % 2 == 1 && (x / region + y / region) % 2 == 0;
}

// What has left the picture stays out, and the edge is repeated behind it: vectors far outside predict that best.
void AppendPans(std::vector<Frame>& clip, const Frame& scene) {
    constexpr std::array<std::array<int, 2>, 4> kSpeeds = {{{14, 2}, {-14, -6}, {2, 14}, {-6, -14}}};
    for (const auto& speed : kSpeeds) {
        for (int step = 0; step < 4; ++step) {
            clip.push_back(Painted(scene.width, scene.height, [&](int plane, int x, int y) {
                const int half_steps = step * (step + 1) + IsLate(plane, x, y);
                const int divisor = plane == 0 ? 2 : 4;
                return scene.sample(plane, x + speed[0] * half_steps / divisor, y + speed[1] * half_steps / divisor);
            }));
        }
    }
}

void AppendCuts(std::vector<Frame>& clip, int width, int height, Dice& dice) {
    clip.push_back(Noise(width, height, dice));
    clip.push_back(Painted(width, height, [&](int, int, int) { return 255 * dice.below(2); }));
    for (int square : {1, 3, 8, 16}) {
        clip.push_back(
            Painted(width, height, [square](int, int x, int y) { return (x / square + y / square) % 2 * 255; }));
    }
}

// Faint enough to be skipped after one picture, but for a few macroblocks that flicker.
void AppendStill(std::vector<Frame>& clip, const Frame& scene, Dice& dice) {
    for (int index = 0; index < 7; ++index) {
        const int flickering = dice.below(5);
        clip.push_back(Painted(scene.width, scene.height, [&](int plane, int x, int y) {
            const bool flickers = plane == 0 && (x / kMbSize + 2 * (y / kMbSize)) % 5 == flickering;
            return scene.sample(plane, x, y) / (flickers ? 2 : 16);
        }));
    }
}

// The scene drifts by fractions of a sample.
void AppendGentleMotion(std::vector<Frame>& clip, const Frame& scene) {
    for (int index = 0; index < 7; ++index) {
        clip.push_back(Painted(scene.width, scene.height, [&](int plane, int x, int y) {
            const int half_steps = 2 * index + IsLate(plane, x, y);
            const int left = 4 * x + 3 * half_steps, top = 4 * y + half_steps;  // in quarter samples
            int sum = 0;
            for (int i = 0; i < 16; ++i) sum += scene.sample(plane, (left + i % 4) / 4, (top + i / 4) / 4);
            return sum / 16;
        }));
    }
}

}  // namespace

int Frame::sample(int plane, int x, int y) const {
    const int row = std::clamp(y, 0, plane_height(plane) - 1);
    return samples[plane_offset(plane) + row * plane_width(plane) + std::clamp(x, 0, plane_width(plane) - 1)];
}

SOURCE_PICTURE Frame::planes() const {
    const uint8_t* y = samples.data();
    return {width, height, width, width / 2, height / 2, width / 2, y, y + plane_offset(1), y + plane_offset(2)};
}

std::vector<Frame> StressClip(int width, int height) {
    Dice dice;
    std::vector<Frame> clip;
    AppendPatchwork(clip, width, height, dice);
    const Frame scene = Texture(width, height, dice);
    AppendPans(clip, scene);
    AppendCuts(clip, width, height, dice);
    AppendStill(clip, scene, dice);
    AppendGentleMotion(clip, scene);
    return clip;
}

}  // namespace encoder::test
