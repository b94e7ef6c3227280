/*
 * Resizes whole planes with linear interpolation. A Rescaler holds one context for luma and one
 * for chroma; Cb and Cr have the same size, so they use the same rectangles and work memory one
 * after the other. Because of that shared memory, the planes of one Rescaler have to be scaled in
 * turn.
 */
#include <new>

#include "codec/scale/PictureScaler.h"
#include "conversion/raster/ResizeDispatch.h"

namespace codec {
namespace {

constexpr auto kInterpolation = rescale::kLinear;

// Scales planes of one size.
class ResizePlaneContext {
public:
    ResizePlaneContext(PictureSize from, PictureSize to)
        : source_{0, 0, from.width, from.lines}, destination_{0, 0, to.width, to.lines} {
        int size = 0, stride = 0;
        // A negative status leaves work_ null and the constructor still completes; a failed
        // allocation throws instead.
        if (conversion::CallResizeGetBufferSize(&source_, &destination_, 1, kInterpolation, &size) < 0) return;
        work_.reset(conversion::CallResizeAllocImage(size, 1, &stride));
        if (!work_) throw std::bad_alloc();
    }

    bool Scale(const uint8_t* source, uint8_t* destination) {
        // Destination over source: 1280 to 640 gives 0.5.
        const float xFactor = float(destination_.width) / float(source_.width);
        const float yFactor = float(destination_.height) / float(source_.height);
        // The widths double as strides because the rows have no gaps. Zero and above count as
        // success.
        return conversion::CallResizePlane8(source, {source_.width, source_.height}, source_.width, &source_,
                                            destination, destination_.width, &destination_, xFactor, yFactor, 0, 0,
                                            kInterpolation, work_.get()) >= 0;
    }

private:
    RESIZE_RECT source_;
    RESIZE_RECT destination_;
    std::unique_ptr<uint8_t, void (*)(void*)> work_{nullptr, conversion::CallResizeFree};  // without it, scaling fails
};

class Rescaler final : public PictureScaler {
public:
    Rescaler(PictureSize from, PictureSize to) : luma_(from, to), chroma_(from.OfPlane(1), to.OfPlane(1)) {}

    bool Scale(const Planes& source, const MutablePlanes& destination) override {
        return luma_.Scale(source[0], destination[0]) && chroma_.Scale(source[1], destination[1]) &&
               chroma_.Scale(source[2], destination[2]);
    }

private:
    ResizePlaneContext luma_;
    ResizePlaneContext chroma_;
};

}  // namespace

std::unique_ptr<PictureScaler> MakeRescaler(PictureSize from, PictureSize to) {
    return std::make_unique<Rescaler>(from, to);
}

}  // namespace codec
