#include "H264VidEncode/src/object/PictureScheduler.h"

#include "H264VidEncode/src/core/FieldFrameTest.h"

namespace encoder {

PictureScheduler::PictureScheduler(const CH264VidEncParams& params)
    : params_(params), gop_(params.gop), lookahead_(create_lowres_encoder(params.core, Allocator())) {}

void PictureScheduler::Schedule(CH264VidEncFrameCache& cache) {
    const int end = cache.GetInputEnd();
    for (int picture = gop_.GetRunStart(); picture < end; ++picture) {
        // The anchor that the last run waits for will never come: its last picture takes the part.
        if (cache.IsEndOfStream() && gop_.GetRunAnchor() >= end) gop_.Restart(end);
        CInputFrame& frame = *cache.FindInputFrame(picture);
        if (!frame.side.looked_ahead) LookAhead(frame);
        // A picture that restarts the GOP completes two runs: the one that it cuts short, and its own.
        while (gop_.GetRunAnchor() <= picture) CloseRun(cache);
    }
}

void PictureScheduler::LookAhead(CInputFrame& frame) {
    const int picture = frame.input_number;
    const SOURCE_PICTURE source = frame.planes.Source();
    // Even a picture that is due to be intra is costed as a P picture: that is how a scene cut shows.
    const LOWRES_PICTURE_REQUEST request{.poc = gop_.GetPictureOrder(picture),
                                         .kind = gop_.GetPictureKind(picture),
                                         .type = picture == 0 ? PictureType::I : PictureType::P,
                                         .structure = ChooseStructure(source),
                                         .tool_mask = params_.picture.tool_mask};
    lowres_add_picture(*lookahead_, request, source, frame.lookahead);
    frame.side.looked_ahead = true;

    const bool scene_cut = lowres_scene_cut_test(*lookahead_, frame.lookahead);
    const bool idr_requested = frame.description.key_flags & kKeyIdr;
    if (idr_requested || (scene_cut && params_.gop.key_frame_on_scene_cut)) gop_.Restart(picture);
}

PictureStructure PictureScheduler::ChooseStructure(const SOURCE_PICTURE& source) const {
    const FieldCodingMode mode = params_.field_coding_mode;
    const bool as_fields =
        mode == FieldCodingMode::Fields || (mode == FieldCodingMode::Adaptive && FieldFrameSadTest(source));
    if (!as_fields) return PictureStructure::Frame;
    return params_.top_field_first ? PictureStructure::TopField : PictureStructure::BottomField;
}

void PictureScheduler::CloseRun(CH264VidEncFrameCache& cache) {
    const int anchor = static_cast<int>(gop_.GetRunAnchor());
    Decide(*cache.FindInputFrame(anchor));
    for (int picture = gop_.GetRunStart(); picture < anchor; ++picture) Decide(*cache.FindInputFrame(picture));
    gop_.Advance();
}

void PictureScheduler::Decide(CInputFrame& frame) {
    switch (gop_.GetAnchorClass(frame.input_number)) {
        case PictureType::I:
            lowres_code_i(*lookahead_, frame.lookahead, gop_.GetPictureKind(frame.input_number));
            break;
        case PictureType::P: lowres_code_p(*lookahead_, frame.lookahead); break;
        case PictureType::B: lowres_code_b(*lookahead_, params_.picture.tool_mask, frame.lookahead); break;
    }
    frame.side.coding_number = next_coding_number_++;
}

}  // namespace encoder
