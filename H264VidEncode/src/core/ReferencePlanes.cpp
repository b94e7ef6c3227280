/*
 * Prepares one frame or field for motion compensation, in stages that each read what the one
 * before wrote. The samples are copied from the other form if need be, their margins are filled,
 * the half samples are interpolated in bands of rows, and the outer margins of the half-sample
 * planes are filled last. The flags in REF_PLANE_SET::prepared are not touched here.
 */
#include "H264VidEncode/src/core/ReferencePlanes.h"

#include <algorithm>

namespace encoder {
namespace {

// From three samples outside the picture all six taps see the edge, so padding can take over from interpolation. The
// width is rounded up to suit the kernels.
constexpr Margin kInterpolatedMargin = {kHalfSampleWidthUnit / 2, 4};

constexpr std::array<PlaneIndex, 3> kHalfSamplePlanes = {kPlaneHalfH, kPlaneHalfV, kPlaneHalfCentre};

JobLabel urgent(const char* name) { return {name, platform::ThreadPriority::AboveNormal}; }

// Copies the picture area alone, since padding fills the margins next. Half samples are not
// copied: the vertical taps of a field must span rows of that field, so each form needs its own.
void copy_from_other_form(const REF_PLANE_SET& planes, PictureStructure part, bool coded_as_fields) {
    for (PlaneIndex index : kSamplePlanes) {
        const PlaneView from = planes.reconstructed(index, part, coded_as_fields);
        const PlaneView to = planes.plane(index, part);
        for (int y = 0; y < to.height; ++y) std::copy_n(from.row(y), to.width, to.row(y));
    }
}

// The rows are counted from the top of the interpolated margin.
void interp_hpel_job(const HALF_SAMPLE_DSP_TABLE& dsp, const REF_PLANE_SET& planes, PictureStructure part,
                     int first_row, int end_row) {
    // Row 0 of the job is row -4 of the picture. With 1088 luma rows, the jobs share rows 0 to
    // 1095, which are picture rows -4 to 1091.
    const auto band = [&](PlaneIndex index) {
        return planes.plane(index, part).row(first_row - kInterpolatedMargin.y) - kInterpolatedMargin.x;
    };
    const PlaneView luma = planes.plane(kPlaneLuma, part);
    const int width = luma.width + 2 * kInterpolatedMargin.x;
    const int rows = end_row - first_row;
    // One stride serves all four planes because the luma and half-sample planes are allocated with
    // the same geometry. Both calls start from the full samples, so no band needs the output of
    // another.
    dsp.interpolate_hpel_rows(band(kPlaneLuma), band(kPlaneHalfH), luma.stride, width, rows);
    dsp.interpolate_hpel_plane(band(kPlaneLuma), band(kPlaneHalfV), band(kPlaneHalfCentre), luma.stride, width, rows);
}

}  // namespace

void pad_and_interpolate_reference(const EncoderDspTables& dsp, H264_THREADS& threads, REF_PLANE_SET& planes,
                                   PictureStructure part, bool coded_as_fields) {
    const auto pad = [&](const std::array<PlaneIndex, 3>& indices, Margin present, const char* name) {
        RunJobs(threads, static_cast<int>(indices.size()), urgent(name), [&](int i) {
            const int margin = indices[i] >= kPlaneCb ? kChromaMargin : kLumaMargin;
            pad_plane(dsp.margins, planes.plane(indices[i], part), present, {margin, margin});
        });
    };

    if (is_field(part) != coded_as_fields) copy_from_other_form(planes, part, coded_as_fields);
    // Must precede interpolation, whose taps read full samples outside the picture. No margin is
    // present yet.
    pad(kSamplePlanes, {}, is_field(part) ? "FieldPadding" : "FPelPadding");
    RunInBands(threads, planes.plane(kPlaneLuma, part).height + 2 * kInterpolatedMargin.y, 1, urgent("InterpHPel"),
               [&](int first_row, int end_row) { interp_hpel_job(dsp.half_sample, planes, part, first_row, end_row); });
    // Interpolation has already filled the inner margin, so padding continues from there out to
    // the full 32 samples.
    pad(kHalfSamplePlanes, kInterpolatedMargin, is_field(part) ? "HPelFieldPad" : "HPelPadding");
}

}  // namespace encoder
