/*
 * Encodes a clip by calling the encoder core directly, and returns the stream together with the
 * reconstructed pictures. The driver opens one encoder, cuts the clip into IDR periods, and codes
 * each period frame by frame, a frame being one picture or two fields. put appends each unit to
 * the stream, and the reconstruction is stored under the frame's place in the clip. Random hints
 * replace a real lookahead. Fatal assertions leave only the function they are in, so callers wrap
 * their calls to stop as well.
 */
#include "tests/H264VidEncode/roundtrip/CoreDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "H264VidEncode/src/lookahead/LowResResult.h"

namespace encoder::test {
namespace {

class CoreDriver {
public:
    CoreDriver(const CoreSetup& setup, const std::vector<Frame>& clip) : setup_(setup), clip_(clip) {
        // Copying the clip gives each frame a slot, because pictures are coded out of order and
        // stored by index.
        coded_.reconstruction = clip;
    }

    void run() {
        ASSERT_NO_FATAL_FAILURE(open());
        const int frames = static_cast<int>(clip_.size());
        for (int idr = 0; idr < frames; idr += setup_.idr_period) {
            ASSERT_NO_FATAL_FAILURE(code_period(idr, std::min(idr + setup_.idr_period, frames) - 1));
        }
    }

    const CodedClip& coded() const { return coded_; }

private:
    void open() {
        H264_ENC_PARAMS params = setup_.params;
        // The first frame sets the size for the whole clip, which must not be empty.
        const Frame& frame = clip_.front();
        params.geometry = {frame.width, frame.height, 0, 0, frame.width, frame.height};
        params.bframes_present = setup_.b_run > 0;
        H264_ENCODER_INSTANCE* instance = nullptr;
        ASSERT_EQ(H264EncOpen(nullptr, nullptr, params, instance, setup_.simple_headers), 0);
        encoder_.reset(instance);
        const RateControlParameter rate{.rate = setup_.rate};
        ASSERT_EQ(H264EncSetParameter(kParamRateControl, &rate, instance), 0);
        hints_.macroblocks.resize(frame.width * frame.height / (kMbSize * kMbSize));
    }

    void code_period(int idr, int last) {
        idr_ = idr;
        ASSERT_NO_FATAL_FAILURE(put({.code = UnitCode::SequenceParameterSet}));
        ASSERT_NO_FATAL_FAILURE(put({.code = UnitCode::PictureParameterSet}));
        ASSERT_NO_FATAL_FAILURE(code_frame(idr, PictureType::I, ReferenceKind::Idr));
        // Each anchor is coded before the B pictures that precede it in display order. With b_run
        // 2 and frames 0 to 5 the order is 0, 3, 1, 2, 5, 4. The last run is shortened so that a
        // period ends on a P picture and no B picture lacks its later anchor.
        for (int anchor = idr; anchor < last;) {
            const int first_b = anchor + 1;
            anchor = std::min(first_b + setup_.b_run, last);
            ASSERT_NO_FATAL_FAILURE(code_frame(anchor, PictureType::P, ReferenceKind::Reference));
            for (int b = first_b; b < anchor; ++b) {
                ASSERT_NO_FATAL_FAILURE(code_frame(b, PictureType::B, ReferenceKind::NonReference));
            }
        }
    }

    void code_frame(int index, PictureType type, ReferenceKind kind) {
        SCOPED_TRACE(testing::Message() << "frame " << index);
        PICTURE_REQUEST request = setup_.request;
        request.type = type;
        request.kind = kind;
        // Counting in twos leaves the odd number free for the second field.
        request.poc = 2 * (index - idr_);
        request.picture_key = frames_coded_++;
        request.deblock_non_reference = true;
        request.rate.bframe_count = setup_.b_run;
        request.rate.key_frame_period = setup_.idr_period;
        // The hook comes after the defaults and can override them, including the structure tested
        // below.
        if (setup_.before_frame) setup_.before_frame(index, request, encoder_.get());
        invent_hints();

        ASSERT_NO_FATAL_FAILURE(code_picture(index, request));
        if (!is_field(request.structure)) return;
        request.structure = opposite_field(request.structure);
        ++request.poc;
        // In H.264 the second field of an IDR picture is not IDR itself, so it becomes a P
        // reference field that can predict from the first.
        if (request.kind == ReferenceKind::Idr) request.kind = ReferenceKind::Reference;
        if (request.type == PictureType::I) request.type = PictureType::P;
        code_picture(index, request);
    }

    void code_picture(int index, const PICTURE_REQUEST& request) {
        const size_t start = coded_.stream.size();
        ASSERT_EQ(H264EncBeginPicture(request, clip_[index].planes(), encoder_.get(), hints_), 0);
        int slice = 0;
        // The core decides where slices end, so units are requested until one reports the end of
        // the picture.
        do {
            ASSERT_NO_FATAL_FAILURE(put({.slice_index = slice++, .qp = setup_.qp}));
            if (setup_.after_slice) setup_.after_slice(unit_, *encoder_->coder);
        } while (!unit_.statistics.ends_picture);

        PICTURE_RESULT result;
        // The size in bits includes start codes but not the parameter sets, which were written
        // before start was taken.
        ASSERT_EQ(H264EncEndPicture(encoder_.get(), request, result, 8 * (coded_.stream.size() - start)), 0);
        // With fields this runs twice, and the second call replaces the result of the first.
        coded_.reconstruction[index] = Cropped(result.reconstruction, clip_[index].width, clip_[index].height);
    }

    void put(NAL_UNIT_REQUEST request) {
        request.start_code = true;
        ASSERT_EQ(H264EncPutNalUnit(request, unit_, encoder_.get()), 0);
        coded_.stream.insert(coded_.stream.end(), unit_.data.begin(), unit_.data.end());
    }

    // The hints are plausible in range but unrelated to the picture, and reference indices up to 3
    // ignore how many references exist. The totals are summed from the same values to stay
    // consistent.
    void invent_hints() {
        const auto below = [this](int limit) { return static_cast<int16_t>((random_() >> 8) % limit); };
        hints_.frame = {};
        hints_.activity = 0;
        for (LOWRES_MACROBLOCK& mb : hints_.macroblocks) {
            mb.intra_cost = 200 + below(800);
            mb.inter_cost = 100 + below(400);
            mb.source_activity = mb.residual_activity = 1 + below(1000);
            mb.is_field = below(2) == 1;
            for (int list = 0; list < 2; ++list) {
                mb.ref_idx[list] = static_cast<int8_t>(below(4));
                mb.mv[list] = {static_cast<int16_t>(below(129) - 64), static_cast<int16_t>(below(129) - 64)};
            }
            hints_.frame.intra_cost += mb.intra_cost;
            hints_.frame.picture_cost += std::min(mb.intra_cost, mb.inter_cost);
            hints_.activity += mb.source_activity;
        }
    }

    // Setup and clip are held by reference and must outlive the driver.
    const CoreSetup& setup_;
    const std::vector<Frame>& clip_;
    EncoderPtr encoder_;
    LOWRES_RESULT hints_;
    NAL_UNIT_BUFFER unit_;
    CodedClip coded_;
    // The default seed makes each run repeat the same hints.
    std::minstd_rand random_;
    int idr_ = 0;
    int frames_coded_ = 0;
};

}  // namespace

CodedClip EncodeWithCore(const CoreSetup& setup, const std::vector<Frame>& clip) {
    CoreDriver driver(setup, clip);
    driver.run();
    return driver.coded();
}

}  // namespace encoder::test
