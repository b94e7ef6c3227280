// Along one axis: the source pixels under a super-sampled area, and the share that each destination pixel takes of
// them.
#pragma once

#include <cmath>

#include "rescale/Geometry.h"

namespace rescale {

// A share of a pixel no larger than this is none. It forgives a factor that has been rounded to single precision.
inline constexpr double kShareTolerance = 1e-7;

struct SourceWindow {
    // `wholeBlocks` tells that `HasWholeBlocks` holds for both axes.
    SourceWindow(const AxisGeometry& axis, bool wholeBlocks);

    // Whether every footprint starts and ends on a pixel boundary.
    static bool HasWholeBlocks(const AxisGeometry& axis);

    int BlockSize() const { return static_cast<int>(ratio); }

    int count;          // destination pixels
    double ratio;       // source pixels per destination pixel
    int first;          // may lie before the image
    double firstShare;  // of pixel `first`; 0 when it counts whole
    int length;         // source pixels that have a share; may reach beyond the image
};

// The two ways in which a sample enters a sum.
struct Whole {
    template <class Sample>
    Sample operator()(Sample sample) const {
        return sample;
    }
};

struct Part {
    double share;

    float operator()(double sample) const { return static_cast<float>(sample * share); }
};

// Walks the footprints of a window. The pixel that one footprint ends in is the one that the next begins in.
class FootprintStepper {
public:
    explicit FootprintStepper(const SourceWindow& window)
        : ratio_(window.ratio),
          leadingShare_(window.firstShare),
          hasLeadingPixel_(window.firstShare > kShareTolerance) {}

    // Calls `add(pixel, Whole or Part)` for the next footprint's pixels, in order and counted from the window's first.
    template <class Add>
    void Next(Add add) {
        double rest = ratio_;
        int wholePixels = static_cast<int>(rest);
        if (hasLeadingPixel_) {
            if (leadingShare_ > kShareTolerance) add(pixel_, Part{leadingShare_});
            ++pixel_;
            rest -= leadingShare_;
            wholePixels = static_cast<int>(std::floor(rest + kShareTolerance));
        }
        for (int i = 0; i < wholePixels; ++i) add(pixel_++, Whole{});
        const double trailingShare = rest - wholePixels;
        if (trailingShare > kShareTolerance) add(pixel_, Part{trailingShare});
        leadingShare_ = 1 - trailingShare;
        hasLeadingPixel_ = true;
    }

private:
    double ratio_;
    double leadingShare_;
    bool hasLeadingPixel_;
    int pixel_ = 0;
};

}  // namespace rescale
