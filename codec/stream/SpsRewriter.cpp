/*
 * Changes the picture size in the sequence parameter set that opens a byte stream, and carries
 * over the bytes after the set as they are. Rewrite unescapes the payload into single bits,
 * ParseSpsUnit finds where the size and cropping fields lie, and WriteSpsUnit splices new values
 * between the bits it keeps, which are then escaped again. Most of the parser only steps over
 * fields: their lengths vary, so one misread field would shift each position after it.
 */
#include "codec/stream/SpsRewriter.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "codec/stream/NalUnitSpan.h"

namespace codec {
namespace {

// A set is a few dozen bytes, so plain bits are the simplest thing to splice.
using Bits = std::vector<bool>;

constexpr uint8_t kEmulationPrevention = 3;

// Three zero bytes end a unit (H.264 B.2).
Bits Unescape(ByteSpan payload) {
    Bits bits;
    int zeros = 0;
    for (const uint8_t byte : payload) {
        // In 00 00 03 01 the 3 is left out and also resets the count, so the result is 00 00 01.
        const bool inserted = zeros >= 2 && byte == kEmulationPrevention;
        zeros = byte == 0 ? zeros + 1 : 0;
        // Two of the three zeros are already stored by now. They do no harm behind the stop bit,
        // because sps.end cuts them off.
        if (zeros == 3) break;
        for (int bit = 7; bit >= 0 && !inserted; --bit) bits.push_back((byte >> bit & 1) != 0);
    }
    return bits;
}

// Pads the last byte with zeros.
void AppendEscaped(const Bits& bits, std::vector<uint8_t>& bytes) {
    int zeros = 0;
    for (size_t first = 0; first < bits.size(); first += 8) {
        uint8_t byte = 0;
        for (size_t at = first; at < first + 8; ++at)
            byte = static_cast<uint8_t>(byte << 1 | (at < bits.size() && bits[at]));
        // After two zero bytes, a byte from 0 to 3 would read as a start code, an end or an
        // escape, so 00 00 01 becomes 00 00 03 01. The count restarts after the 3: five zero bytes
        // become 00 00 03 00 00 03 00.
        if (zeros >= 2 && byte <= kEmulationPrevention) {
            bytes.push_back(kEmulationPrevention);
            zeros = 0;
        }
        bytes.push_back(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
}

// Exp-Golomb code: value + 1 in binary, after one zero fewer than it has digits. 4 becomes 5,
// written 00101. The sum is 64 bits wide so that UINT32_MAX does not wrap to 0.
void SpsWriteUe(Bits& bits, uint32_t value) {
    const uint64_t code = uint64_t{value} + 1;
    const int length = static_cast<int>(std::bit_width(code));
    bits.insert(bits.end(), length - 1, false);
    for (int bit = length - 1; bit >= 0; --bit) bits.push_back((code >> bit & 1) != 0);
}

// Once it is broken it yields zeros.
class SpsReader {
public:
    explicit SpsReader(const Bits& bits) : bits_(bits) {}

    size_t Position() const { return position_; }

    bool Flag() {
        // Testing the end before reading keeps position_ within bits_, and broken_ is not cleared
        // again.
        broken_ |= position_ == bits_.size();
        return !broken_ && bits_[position_++];
    }

    // Of a longer field, the last 32 bits.
    uint32_t Fixed(int count) {
        uint32_t value = 0;
        while (count-- > 0) value = value << 1 | Flag();
        return value;
    }

    // Reads an Exp-Golomb code. A value above `limit` breaks the reader and gives 0, so a count
    // used for a loop cannot exceed what its caller allows.
    uint32_t Ue(uint32_t limit = UINT32_MAX) {
        int zeros = 0;
        while (!broken_ && !Flag()) broken_ |= ++zeros > 31;
        // At most 31 zeros get here, which keeps the shift within 32 bits. 00101 has two zeros: 3
        // plus the remaining bits 01 gives 4.
        const uint32_t value = broken_ ? 0 : (1u << zeros) - 1 + Fixed(zeros);
        broken_ |= value > limit;
        return broken_ ? 0 : value;
    }

    void SkipUe(uint32_t count) {
        while (count-- > 0) Ue();
    }

private:
    const Bits& bits_;
    size_t position_ = 0;
    bool broken_ = false;
};

// What the rewrite needs to know of a set. Positions count the bits of its RBSP.
struct SpsRewriteRecord {
    // Keeps the value 1 (4:2:0) for profiles outside kHighProfiles, whose sets do not carry the
    // field.
    uint32_t chroma_format_idc = 1;
    bool frame_mbs_only_flag = true;
    int64_t widthInMbs = 0;
    int64_t heightInMapUnits = 0;
    int64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;  // in crop units

    // Half-open ranges that the rewrite replaces: the two size codes, then the cropping flag with
    // its offsets, if any.
    size_t sizeBegin = 0, sizeEnd = 0;
    size_t cropBegin = 0, cropEnd = 0;
    size_t end = 0;  // after the stop bit

    // H.264 7.4.2.1.1.
    int MapUnitHeight() const { return frame_mbs_only_flag ? 16 : 32; }
    int CropUnitX() const { return chroma_format_idc == 1 || chroma_format_idc == 2 ? 2 : 1; }
    int CropUnitY() const { return (chroma_format_idc == 1 ? 2 : 1) * (frame_mbs_only_flag ? 1 : 2); }
    // The fields are 64 bits wide because a code can come close to 2^32 and is multiplied here.
    // 120 macroblocks without cropping give 1920; 68 map units of 16 lines, cropped by 4 units of
    // 2, give 1080.
    int64_t Width() const { return 16 * widthInMbs - CropUnitX() * (cropLeft + cropRight); }
    int64_t Height() const { return MapUnitHeight() * heightInMapUnits - CropUnitY() * (cropTop + cropBottom); }
};

// H.264 7.3.2.1.1.1.
void ParseSpsScalingList(SpsReader& reader, int size) {
    uint8_t scale = 8;
    for (int index = 0; index < size && scale != 0; ++index) {
        const uint32_t code = reader.Ue();
        // The code stands for a signed step: 1 is +1, 2 is -1, 3 is +2. The cast wraps modulo 256.
        // A scale of 0 ends the list early, as code 16 does right at the start, where 8 - 8 is 0.
        scale = static_cast<uint8_t>(code % 2 == 1 ? scale + code / 2 + 1 : scale - code / 2);
    }
}

constexpr uint32_t kWithdrawn444Profile = 144;
constexpr uint32_t kHighProfiles[] = {100, 110, 122, kWithdrawn444Profile, 244, 44};

void ParseHighProfileFields(SpsReader& reader, uint32_t profile_idc, SpsRewriteRecord& sps) {
    sps.chroma_format_idc = reader.Ue(3);
    if (sps.chroma_format_idc == 3) reader.Flag();  // separate_colour_plane_flag
    reader.SkipUe(2);                               // bit depths
    reader.Flag();                                  // qpprime_y_zero_transform_bypass_flag
    if (!reader.Flag()) return;                     // seq_scaling_matrix_present_flag
    // Six lists of 16 entries come first, then two of 64, or six of 64 for 4:4:4 outside the
    // withdrawn profile.
    const int lists = sps.chroma_format_idc == 3 && profile_idc != kWithdrawn444Profile ? 12 : 8;
    for (int list = 0; list < lists; ++list)
        if (reader.Flag()) ParseSpsScalingList(reader, list < 6 ? 16 : 64);
}

void ParsePictureOrderFields(SpsReader& reader) {
    const uint32_t pic_order_cnt_type = reader.Ue();
    if (pic_order_cnt_type == 0) reader.Ue();
    if (pic_order_cnt_type != 1) return;
    reader.Flag();                  // delta_pic_order_always_zero_flag
    reader.SkipUe(2);               // two offsets
    // The count is itself read from the set; beyond 255 it breaks the reader and nothing is
    // skipped.
    reader.SkipUe(reader.Ue(255));  // offset_for_ref_frame
}

// H.264 E.1.2.
void ParseSpsHrd(SpsReader& reader) {
    const uint32_t cpbCount = reader.Ue(31) + 1;
    reader.Fixed(8);  // two scales
    for (uint32_t cpb = 0; cpb < cpbCount; ++cpb) {
        reader.SkipUe(2);  // bit rate and size
        reader.Flag();     // cbr_flag
    }
    reader.Fixed(20);  // four field lengths
}

// H.264 E.1.1. Each group is behind a flag that says whether it is present.
void ParseSpsVui(SpsReader& reader) {
    constexpr uint32_t kExtendedSar = 255;
    // The short circuit matters: without the flag, the 8 bits are not there to be read.
    if (reader.Flag() && reader.Fixed(8) == kExtendedSar) reader.Fixed(32);
    if (reader.Flag()) reader.Flag();  // overscan
    if (reader.Flag()) {
        reader.Fixed(4);                      // video format and range
        if (reader.Flag()) reader.Fixed(24);  // colour description
    }
    if (reader.Flag()) reader.SkipUe(2);  // chroma location
    // Two 32-bit numbers and a flag. Fixed keeps just the last 32 bits, but here only the advance
    // counts.
    if (reader.Flag()) reader.Fixed(65);  // timing
    bool hasHrd = false;
    for (int kind = 0; kind < 2; ++kind) {
        if (!reader.Flag()) continue;
        ParseSpsHrd(reader);
        hasHrd = true;
    }
    // This flag comes once if either HRD group is present, not once per group.
    if (hasHrd) reader.Flag();  // low_delay_hrd_flag
    reader.Flag();              // pic_struct_present_flag
    if (reader.Flag()) {        // bitstream restrictions
        reader.Flag();
        reader.SkipUe(6);
    }
}

// H.264 7.3.2.1.1. False for a broken set.
bool ParseSpsUnit(const Bits& bits, SpsRewriteRecord& sps) {
    SpsReader reader(bits);
    const uint32_t profile_idc = reader.Fixed(8);
    reader.Fixed(16);  // constraint flags and level_idc
    reader.Ue();       // seq_parameter_set_id
    if (std::ranges::count(kHighProfiles, profile_idc) != 0) ParseHighProfileFields(reader, profile_idc, sps);
    reader.Ue();  // log2_max_frame_num_minus4
    ParsePictureOrderFields(reader);
    reader.Ue();    // num_ref_frames
    reader.Flag();  // gaps_in_frame_num_value_allowed_flag

    sps.sizeBegin = reader.Position();
    sps.widthInMbs = int64_t{reader.Ue()} + 1;
    sps.heightInMapUnits = int64_t{reader.Ue()} + 1;
    sps.sizeEnd = reader.Position();

    sps.frame_mbs_only_flag = reader.Flag();
    if (!sps.frame_mbs_only_flag) reader.Flag();  // mb_adaptive_frame_field_flag
    reader.Flag();                                // direct_8x8_inference_flag

    // The range starts before the flag, since the rewrite may have to turn cropping on or off.
    sps.cropBegin = reader.Position();
    if (reader.Flag())
        for (int64_t* offset : {&sps.cropLeft, &sps.cropRight, &sps.cropTop, &sps.cropBottom}) *offset = reader.Ue();
    sps.cropEnd = reader.Position();

    if (reader.Flag()) ParseSpsVui(reader);
    // A broken reader yields zeros from then on, so this single test also catches a failure in any
    // field before it.
    const bool hasStopBit = reader.Flag();
    sps.end = reader.Position();
    return hasStopBit;
}

// Builds the new set from the old bits. The size is rounded up to whole macroblocks and map units,
// and cropping at the right and bottom takes the excess off. For 1080 lines in units of 16 that is
// 68 units with 8 lines too many, so in 4:2:0 the bottom offset is 4.
Bits WriteSpsUnit(const Bits& old, const SpsRewriteRecord& sps, uint32_t width, uint32_t height) {
    const uint32_t widthInMbs = (width + 15) / 16;
    const uint32_t heightInMapUnits = (height + sps.MapUnitHeight() - 1) / sps.MapUnitHeight();
    const uint32_t excessX = 16 * widthInMbs - width;
    const uint32_t excessY = sps.MapUnitHeight() * heightInMapUnits - height;

    Bits bits;
    const auto keep = [&](size_t begin, size_t end) {
        bits.insert(bits.end(), old.begin() + static_cast<ptrdiff_t>(begin), old.begin() + static_cast<ptrdiff_t>(end));
    };
    keep(0, sps.sizeBegin);
    SpsWriteUe(bits, widthInMbs - 1);
    SpsWriteUe(bits, heightInMapUnits - 1);
    keep(sps.sizeEnd, sps.cropBegin);
    const bool frame_cropping_flag = excessX != 0 || excessY != 0;
    bits.push_back(frame_cropping_flag);
    if (frame_cropping_flag)
        for (const uint32_t offset : {0u, excessX / sps.CropUnitX(), 0u, excessY / sps.CropUnitY()})
            SpsWriteUe(bits, offset);
    // The rest, VUI and stop bit included, is copied but may start at another bit of a byte.
    // Ending on the stop bit means that the last byte, once padded, is not zero.
    keep(sps.cropEnd, sps.end);
    return bits;
}

RewriteResult Rewrite(ByteSpan input, int32_t width, int32_t height, std::vector<uint8_t>& output) {
    size_t unitEnd = 0;
    const std::optional<NalUnitSpan> unit = FindNextNalUnit(input, unitEnd);
    // FindNextNalUnit skips leading bytes, so a unit found further on counts as a missing start
    // code. A lone 00 00 00 01 yields no unit either, as no header byte follows, but is reported
    // as a broken set.
    if (!unit || unit->OffsetIn(input) != 0) {
        const bool endsAfterStartCode = std::ranges::equal(input, std::initializer_list<uint8_t>{0, 0, 0, 1});
        return endsAfterStartCode ? RewriteResult::BrokenSps : RewriteResult::NoStartCode;
    }

    const Bits bits = Unescape(unit->Payload());
    SpsRewriteRecord sps;
    if (!ParseSpsUnit(bits, sps)) return RewriteResult::BrokenSps;
    // The right size is not enough: a set that crops at the top is written anew, with the excess
    // lines at the bottom.
    if (sps.Width() == width && sps.Height() == height && sps.cropTop == 0) {
        output.assign(input.begin(), input.end());
        return RewriteResult::Ok;
    }

    // Escaping the old set again finds the byte after it.
    std::vector<uint8_t> oldPayload;
    AppendEscaped(Bits(bits.begin(), bits.begin() + static_cast<ptrdiff_t>(sps.end)), oldPayload);
    const ByteSpan head = input.first(unit->startCodeSize + 1);
    // Keeps what follows the set within its unit, such as trailing zeros, and all later units. An
    // input that left out an escape gives an oldPayload longer than the original, hence the limit
    // at unitEnd.
    const ByteSpan rest = input.subspan(std::min(head.size() + oldPayload.size(), unitEnd));

    output.assign(head.begin(), head.end());
    AppendEscaped(WriteSpsUnit(bits, sps, width, height), output);
    output.insert(output.end(), rest.begin(), rest.end());
    return RewriteResult::Ok;
}

}  // namespace

RewriteResult RewriteSpsPictureSize(const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputCapacity,
                                    int32_t* outputLength, int32_t width, int32_t height) {
    // Cleared before the other checks, so that a failure leaves a length of 0.
    if (outputLength) *outputLength = 0;
    if (!input) return RewriteResult::NoInput;
    if (!output) return RewriteResult::NoOutput;
    if (!outputLength) return RewriteResult::NoOutputLength;
    if (inputLength < 1 || outputCapacity < 1) return RewriteResult::BadLength;
    if (width < 1) return RewriteResult::BadWidth;
    if (height < 1) return RewriteResult::BadHeight;

    try {
        // The result is built apart from `output`, which therefore stays untouched on failure and
        // may overlap `input`.
        std::vector<uint8_t> rewritten;
        const RewriteResult result = Rewrite({input, static_cast<size_t>(inputLength)}, width, height, rewritten);
        if (result != RewriteResult::Ok) return result;
        if (rewritten.size() > static_cast<size_t>(outputCapacity)) return RewriteResult::OutputTooSmall;
        std::copy(rewritten.begin(), rewritten.end(), output);
        *outputLength = static_cast<int32_t>(rewritten.size());
        return RewriteResult::Ok;
    } catch (const std::bad_alloc&) {
        return RewriteResult::OutOfMemory;
    }
}

}  // namespace codec
