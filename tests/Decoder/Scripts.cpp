/*
 * Turns decoded frames into short text and builds repeatable pseudo-random H.264 clips. For the
 * text, each frame is split by field, row and column, and Join shortens every level whose parts
 * agree. For the clips, the BusyClip constructor works out the type, order and numbering of each
 * picture and passes its header to one BusySlices object, which cuts the picture into slices of
 * random macroblocks. That object draws from a single generator with a fixed seed, so adding,
 * removing or reordering a draw changes what is generated after it.
 */
#include "tests/Decoder/Scripts.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace script {
namespace {

// Needs a count of at least 1, since parts[0] is read unconditionally. Parts "10", "10", "10" give
// "10", but "10", "10", "20" give "10,10,20".
std::string Join(int count, char separator, const std::function<std::string(int)>& part) {
    std::vector<std::string> parts(count);
    for (int i = 0; i < count; ++i) parts[i] = part(i);
    std::string text = parts[0];
    if (std::count(parts.begin(), parts.end(), text) == count) return text;
    for (int i = 1; i < count; ++i) text += separator + parts[i];
    return text;
}

// Reads every second line from `parity`, so 0 and 1 select the two fields. One set collects the
// samples of all planes, so chroma must equal luma for a number to come out.
std::string DescribeMacroblock(const support::DecodedFrame& frame, int column, int row, int parity) {
    std::set<int> values;
    for (const Bytes* plane : {&frame.luma, &frame.cb, &frame.cr}) {
        const int size = plane == &frame.luma ? 16 : 8;
        const int pitch = frame.width * size / 16;
        for (int y = parity; y < size && !plane->empty(); y += 2)
            for (int x = 0; x < size; ++x) values.insert((*plane)[(row * size + y) * pitch + column * size + x]);
    }
    return values.size() == 1 ? std::to_string(*values.begin()) : "?";
}

std::string DescribeFrame(const support::DecodedFrame& frame) {
    return Join(2, '/', [&](int parity) {
        return Join(frame.height / 16, '|', [&](int row) {
            return Join(frame.width / 16, ',',
                        [&](int column) { return DescribeMacroblock(frame, column, row, parity); });
        });
    });
}

class BusySlices {
public:
    // Only a reference is kept, so the Sps must outlive this object.
    explicit BusySlices(const Sps& sps) : sps_(sps) {}

    // Cuts the picture that `header` describes into slices of random macroblocks.
    void Append(const Slice& header, std::vector<Slice>& slices) {
        // Under MBAFF a slice starts at a macroblock pair. With 5 x 4 macroblocks there are 20
        // starts in a plain frame, 10 in an MBAFF frame and 10 in a field.
        const int mbsPerStart = sps_.mbaff ? 2 : 1;
        const int starts =
            static_cast<int>(sps_.widthInMbs * sps_.heightInMbs) / (header.structure == kFrame ? mbsPerStart : 2);
        for (int first = 0, count = 0; first < starts; first += count) {
            count = std::min(Between(2, 8), starts - first);
            Slice slice = header.Part(first, count * mbsPerStart);
            slice.qpDelta = Between(5, 25);
            slice.deblockingIdc = 2 * Between(0, 1);
            slice.filterOffsets = {Between(-3, 6), Between(-3, 6)};
            for (int i = 0; i < count * mbsPerStart; ++i) {
                slice.mbs.push_back(RandomMacroblock(slice));
                slice.mbs.back().fieldPair = Between(0, 1) == 1;
            }
            slices.push_back(slice);
        }
    }

private:
    // Both ends are included: Between(-3, 6) takes the remainder by 10, 0 to 9, and adds -3.
    int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }

    Mb RandomMacroblock(const Slice& slice) {
        if (slice.type == I) {
            const int base = Between(90, 130), grain = Between(3, 11);
            // The pattern is called after this function returns, so it captures base and grain by
            // value.
            return {Mb::kPcm, [=](int x, int y) { return base + (x * x + 5 * y) % grain; }};
        }
        const int choice = Between(0, 9);
        if (choice == 0) return IntraDc(false);
        if (choice < 3 && !sps_.mbaff) return Skip();
        const int lists = slice.type == P ? 1 : Between(1, 3);
        // `lists` is a bit mask: 1 is list 0, 2 is list 1 and 3 is both. A list that is not used
        // gets index -1.
        const auto refIdx = [&](int list) { return (lists >> list) % 2 == 1 ? Between(0, slice.refCount - 1) : -1; };
        // Braces evaluate from left to right, whereas the order of function arguments is
        // unspecified, so the indices are drawn here and not inside the call to Inter.
        const std::array<int, 2> indices = {refIdx(0), refIdx(1)};
        return Inter(indices[0], indices[1], {Between(-20, 20), Between(-20, 20)});
    }

    const Sps& sps_;
    std::mt19937 random_{264};
};

}  // namespace

std::string Describe(const support::DecodedStream& decoded) {
    std::string text;
    for (const support::DecodedFrame& frame : decoded.frames) text += DescribeFrame(frame) + ' ';
    for (int error : decoded.errors) text += "error" + std::to_string(error) + ' ';
    if (!text.empty()) text.pop_back();
    return text;
}

BusyClip::BusyClip(Coding coding, int frameCount)
    : sps{.refFrames = 2,
          .widthInMbs = 5,
          .heightInMbs = 4,
          .interlaced = coding != kFrames,
          .mbaff = coding == kMbaff},
      pps{.weightedBipredIdc = 2, .chromaQpOffset = 2} {
    BusySlices busy(sps);
    for (int index = 0; index < frameCount; ++index) {
        const bool isB = index > 0 && index % 2 == 0;
        // A B picture is not a reference, so the P after it repeats its frameNum. Pictures 0 to 4
        // have frameNum 0, 1, 2, 2, 3 and poc 0, 4, 2, 8, 6.
        Slice header{.type = isB ? B : P, .nalRefIdc = isB ? 0 : 2, .frameNum = index == 0 ? 0 : index / 2 + 1};
        header.poc = index == 0 ? 0 : 2 * (isB ? index - 1 : index + 1);
        Slice first = index == 0 ? header.With(&Slice::type, I).With(&Slice::idrPicId, 0) : header;

        std::vector<Slice>& slices = frames.emplace_back();
        if (coding == kFields || (coding == kFramesAndFields && index % 3 != 2)) {
            busy.Append(first.Top().With(&Slice::refCount, 2), slices);
            busy.Append(header.Bottom().With(&Slice::poc, header.poc + 1).With(&Slice::refCount, index == 0 ? 1 : 2),
                        slices);
        } else {
            busy.Append(first, slices);
        }
    }
}

Bytes BusyClip::Sample(size_t frame) const {
    return frame == 0 ? Stream(sps, pps, frames[0]) : Write(sps, pps, frames[frame]);
}

Bytes BusyClip::Whole() const {
    Bytes stream;
    for (size_t frame = 0; frame < frames.size(); ++frame) stream = std::move(stream) + Sample(frame);
    return stream;
}

}  // namespace script
