/*
 * Allocates the planes of a reduced picture and fills them in two passes that share out rows among
 * the worker pool. The first pass averages source samples into plane 0 and pads it; the second
 * derives planes 1 to 3 from plane 0 and pads those. The second reads one sample past the right
 * and bottom edges, so it depends on the padding that ends the first. Interlaced pictures hold
 * their samples twice, as separate fields and woven into a frame.
 */
#include "H264VidEncode/src/lookahead/LowResPicture.h"

#include <cstring>

namespace encoder {
namespace {

using enum PictureStructure;

constexpr std::array kFields{TopField, BottomField};

// Four planes of a reduced frame, with `margin_rows` above and below each.
Buffer<uint8_t> AllocatePlanes(LowResPlanes& planes, int width, int height, int margin_rows,
                               const Allocator& allocator) {
    constexpr int kRowAlignment = 16;
    // Rounding the width up to 16 leaves room for a kernel that writes whole groups of 16 samples.
    // A width of 360 gives 368, plus two margins of 16: a stride of 400.
    const ptrdiff_t stride = (width + kRowAlignment - 1) / kRowAlignment * kRowAlignment + 2 * kLowResMargin;
    const size_t plane_size = stride * (height + 2 * margin_rows);
    Buffer<uint8_t> memory = allocator.NewArrayForOverwrite<uint8_t>(planes.origins.size() * plane_size,
                                                                     {"create_lowres_encoder()", FRAME_MEMORY});
    planes = {{}, stride, width, height};
    for (size_t i = 0; i < planes.origins.size(); ++i)
        planes.origins[i] = &memory[i * plane_size + margin_rows * stride + kLowResMargin];
    return memory;
}

// The result is a view into the frame's own memory: the doubled stride steps over the rows of the
// other parity.
LowResPlanes FieldOf(LowResPlanes frame, PictureStructure parity) {
    for (uint8_t*& origin : frame.origins) origin += first_row(parity) * frame.stride;
    frame.stride *= 2;
    frame.height /= 2;
    return frame;
}

void PadPlanes(const LowResTools& tools, const LowResPlanes& planes, int first, int count) {
    RunJobs(*tools.pool, count, LowResJob("LowresPad"), [&](int i) {
        pad_plane(tools.dsp.margins, planes.Plane(first + i), {}, {kLowResMargin, kLowResMargin});
    });
}

void lowres_fpel_job(const LOWRES_DSP_TABLE& kernels, const uint8_t* source, ptrdiff_t source_stride,
                     const PlaneView& reduced, int first, int end) {
    for (int y = first; y < end; ++y) {
        // The stride passed in already skips the other field's rows when a field is reduced, so
        // output row 3 averages rows 6 and 7 of that same field.
        const uint8_t* upper = source + 2 * y * source_stride;
        kernels.fpel_row(upper, upper + source_stride, reduced.row(y), reduced.width);
    }
}

// At the right and the bottom edge the neighbours come from the margin.
void lowres_hpel_job(const LOWRES_DSP_TABLE& kernels, const LowResPlanes& planes, int first, int end) {
    for (int y = first; y < end; ++y) {
        const auto row = [&](int plane) { return planes.origins[plane] + y * planes.stride; };
        kernels.hpel_row(row(0), row(0) + planes.stride, row(1), row(2), row(3), planes.width);
    }
}

void Reduce(const LowResTools& tools, const SOURCE_PICTURE& source, PictureStructure part,
            const LowResPlanes& reduced) {
    const uint8_t* origin = source.y + first_row(part) * source.luma_stride;
    RunInBands(*tools.pool, reduced.height, 1, LowResJob("LowresFPel"), [&](int first, int end) {
        lowres_fpel_job(tools.kernels, origin, row_step(part) * source.luma_stride, reduced.Plane(0), first, end);
    });
    // Padding has to wait until all bands are written, since it copies the edge samples that they
    // produce.
    PadPlanes(tools, reduced, 0, 1);
}

void Interpolate(const LowResTools& tools, const LowResPlanes& planes, const char* job_name) {
    RunInBands(*tools.pool, planes.height, 1, LowResJob(job_name),
               [&](int first, int end) { lowres_hpel_job(tools.kernels, planes, first, end); });
    PadPlanes(tools, planes, 1, 3);
}

}  // namespace

LOWRES_PICTURE::LOWRES_PICTURE(int width, int height, bool interlaced, const Allocator& allocator) {
    frame_memory_ = AllocatePlanes(planes_[static_cast<int>(Frame)], width / 2, height / 2, kLowResMargin, allocator);
    if (!interlaced) return;
    LowResPlanes interleaved;
    // Interleaving splits the margin rows between the fields, so 32 rows above and below leave 16
    // for each field.
    field_memory_ = AllocatePlanes(interleaved, width / 2, height / 2, 2 * kLowResMargin, allocator);
    for (const PictureStructure parity : kFields) planes_[static_cast<int>(parity)] = FieldOf(interleaved, parity);
}

void lowres_fpel(const LowResTools& tools, const SOURCE_PICTURE& source, LOWRES_PICTURE& picture) {
    const LowResPlanes& frame = picture.Planes(Frame);
    if (!picture.interlaced()) return Reduce(tools, source, Frame, frame);

    for (const PictureStructure parity : kFields) {
        const LowResPlanes& field = picture.Planes(parity);
        Reduce(tools, source, parity, field);
        // The reduced fields are copied into alternate rows of the frame, which keeps the two
        // moments in time from being averaged together.
        const PlaneView woven = FieldOf(frame, parity).Plane(0);
        for (int y = 0; y < field.height; ++y) std::memcpy(woven.row(y), field.AtFullSample(0, y), field.width);
    }
    // The frame needs padding of its own, because its margins repeat the outermost rows of the
    // woven picture, not those of one field.
    PadPlanes(tools, frame, 0, 1);
}

void lowres_hpel(const LowResTools& tools, LOWRES_PICTURE& picture) {
    Interpolate(tools, picture.Planes(Frame), "LowresHPel");
    if (!picture.interlaced()) return;
    Interpolate(tools, picture.Planes(TopField), "LowresHPelTop");
    Interpolate(tools, picture.Planes(BottomField), "LowresHPelBot");
}

}  // namespace encoder
