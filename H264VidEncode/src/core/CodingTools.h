// The bits of the coding-tool mask, with which a picture trades compression for speed.
#pragma once

#include <cstdint>

namespace encoder {

enum CodingTool : uint32_t {
    kToolChromaDcOnly = 0x1,
    kToolNo16x8 = 0x4,
    kToolNo8x16 = 0x8,
    kToolNo8x8 = 0x10,
    kToolNoIntra4x4 = 0x20,
    kToolNoIntra8x8 = 0x40,
    kToolNoIntra16x16 = 0x80,
    kToolIntra16x16DcOnly = 0x100,
    kToolAllIntra4x4Modes = 0x200,
    kToolAllIntra8x8Modes = 0x400,
    kToolRefineWinnerOnly = 0x800,  // quarter-sample refinement waits until the partitioning is chosen
    kToolSadMetric = 0x1000,        // SAD in place of SATD
    kToolNoActivityAdaptation = 0x8000,
    kToolAlwaysSearchHalves = 0x10000,      // 16x8 and 8x16, even when the 8x8 result says they cannot win
    kToolLookaheadFieldDecision = 0x20000,  // the look-ahead decides between frame and field pairs
    kToolFewCandidates = 0x40000,           // the 16x16 search starts from no candidate beyond the look-ahead's
    kToolLookaheadIntraDecision = 0x80000,  // intra is tried only where the look-ahead found it cheaper
    kToolNoEarlySkip = 0x100000,
    kToolCandidatesOnly = 0x200000,  // no full-sample descent
    kToolNoSubPartitions = 0x400000,
    kToolLookaheadReference = 0x800000,  // only the reference that the look-ahead chose is searched
};

}  // namespace encoder
