/*
 * Works out where each block of a unit starts in a buffer that holds a luma plane followed by two
 * chroma planes, and how far apart its lines are. PlaceUnit chooses an arrangement, measures the
 * planes and respaces them for separate fields. That must precede Origins, which reads the
 * distance to the block below.
 */
#include "conversion/dct/Placement.h"

#include <utility>

#include "conversion/dct/Block.h"

namespace conversion::dct {
namespace {

struct Plane {
    ptrdiff_t size;
    ptrdiff_t stride;
    ptrdiff_t unitOffset;
    ptrdiff_t blockBelow;  // from a block to the one below it
};

struct Picture {
    Plane luma, chroma;
    ptrdiff_t blockWidth;
};

Picture FullPicture(ptrdiff_t width, ptrdiff_t height, ptrdiff_t offset) {
    constexpr ptrdiff_t kWord = sizeof(int16_t);
    return {.luma = {kWord * width * height, kWord * width, offset, kSide * kWord * width},
            .chroma = {kWord * (width >> 1) * height, width, offset >> 1, kSide * width},
            .blockWidth = kSide * kWord};
}

// Samples are single bytes here. A 720 by 480 picture at half resolution has luma lines of 360
// bytes and blocks 4 wide: 480 lines and 8 per block for a frame, 240 and 4 for one field.
Picture ReducedPicture(const CInverseDCT& settings, bool oneField, ptrdiff_t offset) {
    const int across = settings.reductionFactor == 2 ? 1 : 2;
    const int down = oneField ? across : across - 1;
    const auto plane = [&](ptrdiff_t stride, ptrdiff_t unitOffset) {
        return Plane{stride * (settings.pictureHeight >> down), stride, unitOffset, stride * (kSide >> down)};
    };
    const ptrdiff_t width = settings.pictureWidth >> across;
    return {.luma = plane(width, offset), .chroma = plane(width >> 1, offset >> 1), .blockWidth = kSide >> across};
}

Picture PictureOf(PlaneForm planes, const CInverseDCT& settings, ptrdiff_t offset) {
    if (planes == PlaneForm::FullWords) return FullPicture(settings.pictureWidth, settings.pictureHeight, offset);
    if (planes == PlaneForm::ReducedBytes) return ReducedPicture(settings, settings.singleField != 0, offset >> 1);
    Picture picture = ReducedPicture(settings, true, offset);
    picture.chroma.blockBelow = picture.luma.blockBelow / 2;  // not whole lines where the luma stride is odd
    return picture;
}

Arrangement ArrangementOf(const UnitLayout& layout, const PlacementRules& rules) {
    if (layout.row) return layout.field ? rules.rowOfFields : kRow;
    return layout.field ? kField : kFrame;
}

// At full resolution the fields interleave. At a reduced one they share their lines and the later block stays, so
// that a caller chooses a field by skipping the blocks of the other.
void SeparateFields(Plane& plane, PlaneForm planes) {
    const bool interleaved = planes == PlaneForm::FullWords;
    // Taken before the stride doubles, so that the lower block starts one line down, not two.
    plane.blockBelow = interleaved ? plane.stride : 0;
    if (interleaved) plane.stride *= 2;
}

// Flags 2 and 3 on neighbouring blocks mean that the chroma planes take turns, instead of the
// first plane getting blocks 4 and 5.
bool ChromaAlternates(AlternatingChroma rule, const BlockFlags& flags) {
    const auto announces = [&](int block) { return flags[block] == 2 && flags[block + 1] == 3; };
    return (rule != AlternatingChroma::Never && announces(4)) ||
           (rule == AlternatingChroma::ByEitherPair && announces(6));
}

// A full 720 by 480 frame at offset 0 puts luma at 0, 16, 11520 and 11536, and the chroma planes
// at 691200 and 1036800.
std::array<ptrdiff_t, kBlocksPerUnit> Origins(const Picture& picture, bool inRow, bool lastPlaneFirst) {
    const ptrdiff_t upper = picture.luma.unitOffset;
    const ptrdiff_t lower = upper + (inRow ? 2 * picture.blockWidth : picture.luma.blockBelow);
    const ptrdiff_t next = inRow ? picture.blockWidth : picture.chroma.blockBelow;
    ptrdiff_t first = picture.luma.size + picture.chroma.unitOffset;
    ptrdiff_t second = first + picture.chroma.size;
    if (lastPlaneFirst) std::swap(first, second);
    return {upper,        upper + picture.blockWidth, lower, lower + picture.blockWidth, first, first + next, second,
            second + next};
}

}  // namespace

UnitAreas PlaceUnit(const PlacementRules& rules, const CInverseDCT& settings, const UnitLayout& layout,
                    const BlockFlags& flags) {
    const Arrangement arrangement = ArrangementOf(layout, rules);
    Picture picture = PictureOf(rules.planes, settings, layout.offset);
    if (arrangement == kField || arrangement == kFolded) {
        SeparateFields(picture.luma, rules.planes);
        SeparateFields(picture.chroma, rules.planes);
    }
    auto origins = Origins(picture, arrangement == kRow, (rules.lastPlaneFirst & arrangement) != 0);
    if (ChromaAlternates(rules.alternating, flags)) std::swap(origins[5], origins[6]);

    // The fold is the width of the unit in each plane: two blocks for luma, one for chroma.
    const ptrdiff_t fold = arrangement == kFolded ? picture.blockWidth : 0;
    UnitAreas areas;
    for (int i = 0; i < kBlocksPerUnit; ++i) {
        // The flag decides stride and fold, while the origin depends on the block's position
        // alone.
        areas[i] = flags[i] == kLumaBlock ? BlockArea{origins[i], picture.luma.stride, 2 * fold}
                                          : BlockArea{origins[i], picture.chroma.stride, fold};
    }
    return areas;
}

}  // namespace conversion::dct
