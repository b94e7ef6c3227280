/*
 * Allocates the frame stores' planes and motion records, and hands out a store for each new
 * picture. A plane set holds one or two forms of a frame, and its accessors give views into that
 * memory, not copies. create_picture_buffer() runs once before the rest; find_free_frame_store()
 * then picks the current store, and tag_reference_picture() finds a reference by its key.
 */
#include "H264VidEncode/src/core/RefPictureBuffer.h"

#include <algorithm>
#include <bit>

#include "common/ErrorCodes.h"

namespace encoder {

REF_PLANE_SET::REF_PLANE_SET(int width, int height, bool interlaced, const Allocator& allocator)
    : frame_form_(allocate_form(width, height, 1, allocator)),
      field_form_(interlaced ? allocate_form(width, height, 2, allocator) : Form{}) {}

REF_PLANE_SET::Form REF_PLANE_SET::allocate_form(int width, int height, int fields, const Allocator& allocator) {
    Form planes;
    for (int index = 0; index < kPlaneCount; ++index) {
        const int shift = index >= kPlaneCb ? 1 : 0;
        const int margin = kLumaMargin >> shift;
        // The rows of the two fields alternate, so a margin of 32 rows for each field takes 64
        // rows of the field form. With 1920x1088 luma, the stride is 1984 and the field form has
        // 1088 + 2 * 64 = 1216 rows.
        const int margin_rows = fields * margin;

        PlaneView& view = planes[index].view;
        view.width = width >> shift;
        view.height = height >> shift;
        view.stride = view.width + 2 * margin;
        planes[index].memory =
            allocator.NewArray<uint8_t>((view.height + 2 * margin_rows) * view.stride,
                                        {"create_picture_buffer():pui8_frame_memory[i]", FRAME_MEMORY});
        // A bare pointer into the memory above, so the samples must stay at their address when the
        // set is moved.
        view.origin = planes[index].memory.data() + margin_rows * view.stride + margin;
    }
    return planes;
}

PlaneView REF_PLANE_SET::plane(PlaneIndex index, PictureStructure structure) const {
    return part_of(form(structure)[index].view, structure);
}

// The form follows from how the picture was coded, not from the part: one field of a picture coded
// as a frame is read from the frame form.
PlaneView REF_PLANE_SET::reconstructed(PlaneIndex index, PictureStructure part, bool coded_as_fields) const {
    const Form& planes = coded_as_fields ? field_form_ : frame_form_;
    return part_of(planes[index].view, part);
}

FramePlanes<uint8_t> REF_PLANE_SET::whole_frame(PictureStructure structure) const {
    const Form& planes = form(structure);
    const PlaneView& y = planes[kPlaneLuma].view;
    const PlaneView& cb = planes[kPlaneCb].view;
    return {y.width,  y.height,  static_cast<int>(y.stride),  cb.width, cb.height, static_cast<int>(cb.stride),
            y.origin, cb.origin, planes[kPlaneCr].view.origin};
}

REF_PICTURE_BUFFER create_picture_buffer(const SEQUENCE_PARAMETER_SET& sps, int long_term_limit,
                                         const Allocator& allocator) {
    REF_PICTURE_BUFFER buffer;
    buffer.num_ref_frames = sps.num_ref_frames;
    buffer.max_long_term_frames = sps.num_ref_frames - 1;
    // A negative limit means no extra limit. With 4 reference frames, a limit of 2 gives 2, and -1
    // gives 3.
    if (long_term_limit >= 0) buffer.max_long_term_frames = std::min(buffer.max_long_term_frames, long_term_limit);

    // The bound is inclusive, which gives the current picture a store even when every reference is
    // held.
    for (int i = 0; i <= sps.num_ref_frames; ++i) {
        buffer.planes[i] =
            REF_PLANE_SET(sps.width_in_mbs * kMbSize, sps.height_in_mbs * kMbSize, !sps.frame_mbs_only_flag, allocator);
        buffer.rgp_tdm[i] = allocator.NewArray<MB_MOTION_RECORD>(sps.width_in_mbs * sps.height_in_mbs,
                                                                 "create_picture_buffer():rgp_tdm[]");
    }
    return buffer;
}

int find_free_frame_store(REF_PICTURE_BUFFER& buffer, const REF_FRAME_STORE& picture) {
    const std::span stores = buffer.stores();
    const auto vacant = std::find_if(stores.begin(), stores.end(), [](const auto& store) { return !store.in_use(); });
    if (vacant == stores.end()) return kErrorInvalidRefFrameIndex;

    uint32_t ids_in_use = 0;
    for (const REF_FRAME_STORE& store : stores) {
        if (store.in_use()) ids_in_use |= 1U << store.picture_id;
    }
    *vacant = picture;
    // Takes the lowest free id: with 0, 1 and 3 in use the mask is 0b1011, which ends in two ones,
    // so the id is 2. This comes after the copy, which would overwrite it.
    vacant->picture_id = static_cast<uint8_t>(std::countr_one(ids_in_use));
    buffer.current = static_cast<int>(vacant - stores.begin());
    // The planes still hold an older picture, so what was prepared for that one no longer counts.
    buffer.planes[buffer.current].prepared = {};
    return kSuccessful;
}

bool tag_reference_picture(std::span<REF_FRAME_STORE> stores, int64_t picture_key, int8_t mark) {
    for (REF_FRAME_STORE& store : stores) {
        // A free store may still carry the key of an earlier picture, so it is passed over.
        if (!store.in_use() || store.picture_key != picture_key) continue;
        store.selection_mark = mark;
        return true;
    }
    return false;
}

}  // namespace encoder
