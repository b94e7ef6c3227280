#include "H264VidEncode/src/motion/SearchArea.h"

#include <algorithm>
#include <bit>

namespace encoder {
namespace {

constexpr GridPoint kSteps[] = {kUp, kDown, kLeft, kRight};

// Above any real cost of a 4x4 block, yet four of them still add up within 16 bits.
constexpr uint16_t kProhibitiveCost = 0x3FFF;

}  // namespace

void SearchArea::open(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference) {
    work_ = &work;
    stride_ = reference.luma_stride;
    LumaPlanes planes;
    for (size_t i = 0; i < planes.size(); ++i)
        planes[i] = reference.luma[i] + work.mb_plane_y * stride_ + work.mb_pix_x;
    samples_ = planes[0];
    fractions_ = qpel_fractions(planes, stride_);
    const PIXEL_DSP_TABLE& pixel = work.dsp->pixel;
    metric_ = work.has_tool(kToolSadMetric) ? pixel.sad_of_blocks : pixel.satd_of_blocks;
    pixel.prepare_source(work.src_y.data(), source_);
    whole_.clear();
    quarter_.clear();
}

BlockCosts SearchArea::measure(const LumaSamples& a, const LumaSamples& b) const {
    BlockCosts costs;
    metric_(source_, a.data(), b.data(), kMbSize, costs);
    return costs;
}

// A surrounded vector has all its neighbours in the memo, so only a vector that pushes another out can leave one with
// a neighbour missing. Few do: a macroblock measures far fewer vectors than there are slots.
template <unsigned Slots>
BlockCosts& CostMemo<Slots>::claim(GridPoint point) {
    if (keys_[slot(point)] != kEmpty) [[unlikely]]
        for (const GridPoint step : kSteps) surrounded_[slot(point + step)] = kEmpty;
    keys_[slot(point)] = point.key();
    return costs_[slot(point)];
}

// Which neighbours are missing cannot be predicted, so they are found without a branch.
template <unsigned Slots>
template <class Measure>
void CostMemo<Slots>::surround(GridPoint centre, Measure measure) {
    unsigned missing = 0;
    for (int i = 0; i < 4; ++i) missing |= unsigned{!holds(centre + kSteps[i])} << i;
    for (; missing != 0; missing &= missing - 1) measure(centre + kSteps[std::countr_zero(missing)]);
    surrounded_[slot(centre)] = centre.key();
}

inline void SearchArea::measure_whole(GridPoint point) {
    const uint8_t* samples = samples_ + point.y() * stride_ + point.x();
    work_->dsp->pixel.sad_of_blocks_whole(source_, samples, samples, stride_, whole_.claim(point));
}

GridPoint SearchArea::measure_clamped(int x, int y) {
    const VectorRange& window = work_->search_window;
    const GridPoint point(std::clamp(x, window.x_min, window.x_max), std::clamp(y, window.y_min, window.y_max));
    if (!whole_.holds(point)) measure_whole(point);
    return point;
}

bool SearchArea::measure_whole_around(GridPoint centre) {
    const VectorRange& window = work_->search_window;
    if (centre.x() <= window.x_min || centre.x() >= window.x_max || centre.y() <= window.y_min ||
        centre.y() >= window.y_max)
        return false;
    whole_.surround(centre, [this](GridPoint point) { measure_whole(point); });
    return true;
}

// The search window leaves room for a whole refinement towards the level's upper limits, but not towards its lower
// ones.
void SearchArea::measure_quarter(GridPoint point) {
    BlockCosts& costs = quarter_.claim(point);
    if (point.x() < work_->vector_limits.x_min || point.y() < work_->vector_limits.y_min) {
        costs.fill(kProhibitiveCost);
        return;
    }
    const QpelSources sources = qpel_sources(fractions_, stride_, point.x(), point.y());
    metric_(source_, sources.first, sources.second, stride_, costs);
}

void SearchArea::measure_quarter_around(GridPoint centre) {
    quarter_.surround(centre, [this](GridPoint point) { measure_quarter(point); });
}

}  // namespace encoder
