// Frame or field coding of an MBAFF pair, by the cost of its 16x16 searches.
#include <cstdlib>

#include "H264VidEncode/src/core/Picture.h"
#include "H264VidEncode/src/macroblock/MacroblockLoop.h"
#include "H264VidEncode/src/motion/PartitionSearch.h"

namespace encoder {
namespace {

int list_with_nearer_reference(const SLICE_CONTEXT& slice, const PICTURE_CODER& coder) {
    if (slice.slice_type != SliceType::B) return 0;
    const auto distance = [&](int list) {
        return std::abs(coder.ref_set(PictureStructure::Frame).lists[list][0].poc - coder.picture.poc);
    };
    return distance(0) > distance(1) ? 1 : 0;
}

int pair_cost(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, int list, bool field) {
    set_mbaff_pair_mode(slice, coder, field);
    int cost = 0;
    for (MB_WORK_RECORD& work : slice.mb_work) {
        ME_PARTITION_RESULTS results;
        load_neighbour_motion(work, list);
        me_search_16x16(slice, work, coder, list, results);
        cost += results.at(k16x16).cost;
    }
    return cost;
}

}  // namespace

bool mbaff_field_decision(SLICE_CONTEXT& slice, const PICTURE_CODER& coder, int qp, int quant_qp) {
    for (MB_WORK_RECORD& work : slice.mb_work) set_mb_qp(slice, work, qp, quant_qp, coder);
    const int list = list_with_nearer_reference(slice, coder);
    // The bottom frame macroblock predicts from the top one, which still holds the motion of some earlier picture.
    slice.mb_work[0].cur_mb->clear_motion(list);
    const int frame_cost = pair_cost(slice, coder, list, false);
    return pair_cost(slice, coder, list, true) < frame_cost;
}

}  // namespace encoder
