// Describes decoded pictures of flat macroblocks in a few characters, and makes streams that are anything but flat.
#pragma once

#include <string>
#include <vector>

#include "tests/Decoder/StreamWriter.h"
#include "tests/support/StreamDecoder.h"

namespace script {

// The frames, then any errors, separated by spaces. A frame is its macroblocks' values, with ',' between columns, '|'
// between rows and '/' between the two fields; whatever is the same throughout is given once. So "10" is a flat frame,
// and "10/20,20,30,30" has a flat top field. A macroblock whose samples differ, in any plane, is "?".
std::string Describe(const support::DecodedStream& decoded);

// A closed group of pictures I P B P B ... in decoding order, with texture, motion, several slices to a picture and
// deblocking. A frame predicts only from the nearest reference frame on each side.
struct BusyClip {
    enum Coding { kFrames, kMbaff, kFields, kFramesAndFields };

    explicit BusyClip(Coding coding, int frameCount = 7);

    // A frame or field pair; the first comes with the parameter sets.
    Bytes Sample(size_t frame) const;
    Bytes Whole() const;

    Sps sps;
    Pps pps;
    std::vector<std::vector<Slice>> frames;
};

inline constexpr BusyClip::Coding kAllCodings[] = {BusyClip::kFrames, BusyClip::kMbaff, BusyClip::kFields,
                                                   BusyClip::kFramesAndFields};

}  // namespace script
