/*
 * Cuts a stream into pieces of one picture size each. SplitAtSizeChanges passes every unit to
 * ParameterSetLog::Follow, which collects parameter sets and, for a readable slice, returns the
 * set in use. When that set's geometry differs from the last one, Opening supplies the start of a
 * new piece, and the unit is then appended to the newest piece.
 */
#include "tests/conformance/Sequences.h"

#include <array>
#include <optional>

#include "Decoder/syntax/SliceHeader.h"
#include "tests/support/StreamDecoder.h"

namespace {

using namespace decoder;
using Bytes = std::vector<uint8_t>;

void Append(Bytes& to, NalUnitBytes bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Follows the parameter sets of a stream.
class ParameterSetLog {
public:
    // Returns the sequence parameter set that `bytes` activates, if it is a slice with a sound header.
    const DECODER_SPS_STRUCTURE* Follow(NalUnitBytes bytes) {
        const NalUnit unit = ReadNALUnit(bytes);
        BITSTREAM_READER bits = packet_.convertEBSPtoRBSP(unit.payload);
        switch (unit.nal_unit_type) {
            case NalUnitType::Sps:
                // The set is read again into a local structure to learn its id, under which the
                // raw unit is kept; a later set with that id replaces it. An unsound set is not
                // filed, but still goes into allUnits_.
                if (DECODER_SPS_STRUCTURE sps; sets_.ReadSeqParameterSet(bits) == 0) {
                    ReadSeqParameterSetData(bits, sps);
                    spsUnits_[sps.seq_parameter_set_id] = bytes;
                }
                Append(allUnits_, bytes);
                return nullptr;
            case NalUnitType::Pps:
                sets_.ReadPicParameterSet(bits);
                Append(allUnits_, bytes);
                return nullptr;
            case NalUnitType::Slice:
            case NalUnitType::IdrSlice: {
                SliceHeader header;
                return ReadSliceHeader(bits, unit, sets_, {}, header) == 0 ? header.sps : nullptr;
            }
            default: return nullptr;
        }
    }

    Bytes Opening(const DECODER_SPS_STRUCTURE& sps) const {
        Bytes opening;
        // The same set may come again within allUnits_; in front, it is the first that a decoder
        // meets.
        Append(opening, spsUnits_[sps.seq_parameter_set_id]);
        Append(opening, allUnits_);
        return opening;
    }

private:
    NALU_PACKET packet_;
    ParameterSets sets_{Allocator{}};
    std::array<NalUnitBytes, kSpsCount> spsUnits_;
    Bytes allUnits_;
};

}  // namespace

std::vector<Bytes> SplitAtSizeChanges(std::span<const uint8_t> stream) {
    std::vector<Bytes> pieces(1);
    ParameterSetLog log;
    // Empty at first, so it differs from any geometry and the first readable slice opens a piece.
    // A stream of size A and then B gives three pieces: the units before the first slice, A, and
    // B.
    std::optional<FrameGeometry> geometry;
    for (const NalUnitBytes unit : support::SplitNalUnits(stream)) {
        if (const DECODER_SPS_STRUCTURE* sps = log.Follow(unit); sps && sps->geometry != geometry) {
            geometry = sps->geometry;
            pieces.push_back(log.Opening(*sps));
        }
        Append(pieces.back(), unit);
    }
    return pieces;
}
