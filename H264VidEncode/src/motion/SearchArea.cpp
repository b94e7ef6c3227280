#include "H264VidEncode/src/motion/SearchArea.h"

#include <climits>

namespace encoder {
namespace {

BlockCostKernel block_cost_kernel(const MB_WORK_RECORD& work) {
    return work.has_tool(kToolSadMetric) ? work.dsp->pixel.sad_of_blocks : work.dsp->pixel.satd_of_blocks;
}

}  // namespace

void measure_prediction(const MB_WORK_RECORD& work, const LumaSamples& prediction, BlockCosts& costs) {
    block_cost_kernel(work)(work.src_y.data(), prediction.data(), prediction.data(), kMbSize, costs);
}

void SearchArea::open(const MB_WORK_RECORD& work, const REF_LIST_ENTRY& reference) {
    work_ = &work;
    stride_ = reference.luma_stride;
    for (size_t i = 0; i < planes_.size(); ++i)
        planes_[i] = reference.luma[i] + work.mb_plane_y * stride_ + work.mb_pix_x;
    metric_ = block_cost_kernel(work);
    whole_.keys.fill(INT_MIN);
    quarter_.keys.fill(INT_MIN);
}

BlockCosts& SearchArea::Memo::claim(GridPoint point) {
    keys[slot(point)] = point.key();
    return costs[slot(point)];
}

void SearchArea::measure_whole(GridPoint point) {
    const uint8_t* samples = planes_[0] + point.y() * stride_ + point.x();
    work_->dsp->pixel.sad_of_blocks_whole(work_->src_y.data(), samples, samples, stride_, whole_.claim(point));
}

void SearchArea::measure_quarter(GridPoint point) {
    const QpelSources sources = qpel_sources(planes_, stride_, point.x(), point.y());
    metric_(work_->src_y.data(), sources.first, sources.second, stride_, quarter_.claim(point));
}

}  // namespace encoder
