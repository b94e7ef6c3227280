// A decoder under test, for the tests that watch it call by call.
#pragma once

#include <gtest/gtest.h>

#include "Decoder/H264VidDecode.h"
#include "tests/Decoder/Scripts.h"

namespace script {

class LiveDecoder {
public:
    // Creation takes the sequence parameter set and the first Feed the picture parameter set, so
    // slices can follow at once. Neither may hand out a picture or an error.
    LiveDecoder(const Sps& sps, const Pps& pps, const decoder::DecoderOptions& options = {}) : sps_(sps), pps_(pps) {
        decoder::H264_DECODER_STRUCTURE* created = nullptr;
        EXPECT_EQ(H264DecodeInit(Write(sps), options, info_, created), 0);
        handle_.reset(created);
        EXPECT_EQ(Feed(Write(pps)), "");
    }

    // Each describes what its calls handed out and returned.
    std::string Feed(const Bytes& units) {
        support::DecodedStream result;
        for (const decoder::NalUnitBytes unit : support::SplitNalUnits(units))
            Collect(H264DecodeNAL(unit, info_, get()), result);
        return Describe(result);
    }

    std::string Decode(const std::vector<Slice>& slices) { return Feed(Write(sps_, pps_, slices)); }

    // A flush hands out at most one picture per call, so it is repeated until a call brings none.
    // That last call's error, if any, is collected too.
    std::string Flush() {
        support::DecodedStream result;
        do {
            Collect(H264DecodeFlush(info_, get()), result);
        } while (info_.picture_available);
        return Describe(result);
    }

    decoder::H264_DECODER_STRUCTURE* get() const { return handle_.get(); }

private:
    // info_ is shared by all calls and the next one writes to it again, so its frame is copied
    // before that.
    void Collect(int code, support::DecodedStream& result) const {
        if (code != 0) result.errors.push_back(code);
        if (info_.picture_available) result.frames.push_back(support::CopyFrame(info_));
    }

    Sps sps_;
    Pps pps_;
    decoder::H264_OUTPUT_PICTURE_INFO info_;
    decoder::DecoderHandle handle_;
};

}  // namespace script
