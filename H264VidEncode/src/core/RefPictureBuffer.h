// The frames that the core encoder keeps: the references, and the picture being reconstructed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "H264VidEncode/src/core/Padding.h"
#include "H264VidEncode/src/core/ParameterSets.h"
#include "H264VidEncode/src/core/RefFrameStore.h"
#include "H264VidEncode/src/core/TemporalDirect.h"
#include "common/Memory.h"

namespace encoder {

inline constexpr int kLumaMargin = 32;
inline constexpr int kChromaMargin = kLumaMargin / 2;

enum PlaneIndex : int { kPlaneLuma, kPlaneHalfH, kPlaneHalfV, kPlaneHalfCentre, kPlaneCb, kPlaneCr, kPlaneCount };
inline constexpr std::array<PlaneIndex, 3> kSamplePlanes = {kPlaneLuma, kPlaneCb, kPlaneCr};

// The samples of one frame, in two forms: padded as a frame, and (in an interlaced stream) with its two fields
// interleaved as in a frame but each padded and interpolated on its own. A picture is reconstructed in the form of its
// structure, and the other form is made from that when a later picture first needs it.
class REF_PLANE_SET {
public:
    REF_PLANE_SET() = default;
    REF_PLANE_SET(int width, int height, bool interlaced, const Allocator& allocator);

    // A plane of the frame form, or one field of a plane of the field form.
    PlaneView plane(PlaneIndex index, PictureStructure structure) const;

    // A part of the frame in the form in which it was reconstructed.
    PlaneView reconstructed(PlaneIndex index, PictureStructure part, bool coded_as_fields) const;

    // Both fields of the form in which a picture of this structure is reconstructed.
    FramePlanes<uint8_t> whole_frame(PictureStructure structure) const;

    // Whether plane() is padded and interpolated, by structure.
    std::array<bool, kPictureStructures> prepared{};

private:
    struct Plane {
        Buffer<uint8_t> memory;
        PlaneView view;
    };
    using Form = std::array<Plane, kPlaneCount>;

    static Form allocate_form(int width, int height, int fields, const Allocator& allocator);
    const Form& form(PictureStructure structure) const { return is_field(structure) ? field_form_ : frame_form_; }

    Form frame_form_;
    Form field_form_;
};

inline constexpr int kMaxFrameStores = kMaxRefFrames + 1;

struct LongTermState {
    int max_frame_idx = -1;   // MaxLongTermFrameIdx; -1 for "no long-term frame indices"
    int last_frame_idx = -1;  // the index given out last
};

// Stores 0 to num_ref_frames have memory: one for each reference, and one for the current picture.
struct REF_PICTURE_BUFFER {
    int num_ref_frames = 0;
    int max_long_term_frames = 0;
    LongTermState long_term;
    int current = 0;  // the store of the picture being coded

    std::array<REF_FRAME_STORE, kMaxFrameStores> all_stores;
    std::array<REF_PLANE_SET, kMaxFrameStores> planes;
    std::array<Buffer<MB_MOTION_RECORD>, kMaxFrameStores> rgp_tdm;

    std::span<REF_FRAME_STORE> stores() { return std::span(all_stores).first(num_ref_frames + 1); }
    std::span<const REF_FRAME_STORE> stores() const { return std::span(all_stores).first(num_ref_frames + 1); }
    REF_FRAME_STORE& current_store() { return all_stores[current]; }
};

// At most `long_term_limit` frames become long-term references, and never all of them. Throws std::bad_alloc.
REF_PICTURE_BUFFER create_picture_buffer(const SEQUENCE_PARAMETER_SET& sps, int long_term_limit,
                                         const Allocator& allocator);

// Makes a free store the current one, for a frame or a first field that `picture` describes. The store stays free until
// the picture is marked. Returns 0 or kErrorInvalidRefFrameIndex.
int find_free_frame_store(REF_PICTURE_BUFFER& buffer, const REF_FRAME_STORE& picture);

// Gives the reference with this key a selection mark; false when there is none.
bool tag_reference_picture(std::span<REF_FRAME_STORE> stores, int64_t picture_key, int8_t mark);

}  // namespace encoder
