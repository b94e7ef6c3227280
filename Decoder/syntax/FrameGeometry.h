// The size of a coded frame, and where its planes and fields lie in memory.
#pragma once

#include <array>
#include <cstddef>

#include "Decoder/macroblock/CodedPicture.h"

namespace decoder {

// 1 for a bottom field, otherwise 0.
constexpr int Parity(MbStructure structure) { return structure == kBottomFieldMb ? 1 : 0; }
constexpr MbStructure OppositeField(MbStructure field) { return field == kTopFieldMb ? kBottomFieldMb : kTopFieldMb; }

// The first sample of Y, Cb and Cr. Without chroma, the last two must not be dereferenced.
template <typename Sample>
using PlanesOf = std::array<Sample*, 3>;

// Planes have no margins: the pitch of a plane is its width.
struct FrameGeometry {
    int PicWidthInMbs = 0;
    int FrameHeightInMbs = 0;
    bool has_chroma = true;  // 4:2:0, otherwise monochrome.

    int FrameSizeInMbs() const { return PicWidthInMbs * FrameHeightInMbs; }
    int LumaWidth() const { return kMbSize * PicWidthInMbs; }
    int LumaHeight() const { return kMbSize * FrameHeightInMbs; }
    int ChromaWidth() const { return has_chroma ? kChromaMbSize * PicWidthInMbs : 0; }
    int ChromaHeight() const { return has_chroma ? kChromaMbSize * FrameHeightInMbs : 0; }
    size_t LumaBytes() const { return static_cast<size_t>(LumaWidth()) * LumaHeight(); }
    size_t ChromaBytes() const { return static_cast<size_t>(ChromaWidth()) * ChromaHeight(); }
    size_t FrameBytes() const { return LumaBytes() + 2 * ChromaBytes(); }

    // The planes of a frame whose Y, Cb and Cr follow each other from `frame` on, or those of one of its fields.
    template <typename Sample>
    PlanesOf<Sample> Planes(Sample* frame, MbStructure structure = kFrameMb) const {
        if (!frame) return {};
        Sample* cb = frame + LumaBytes() + Parity(structure) * ChromaWidth();
        return {frame + Parity(structure) * LumaWidth(), cb, cb + ChromaBytes()};
    }

    // A picture within the frame at `frame`, as yet without macroblock records.
    CodedPicture Picture(MbStructure structure, bool MbaffFrameFlag, uint8_t* frame) const {
        CodedPicture picture;
        picture.PicWidthInMbs = PicWidthInMbs;
        picture.FrameHeightInMbs = FrameHeightInMbs;
        picture.has_chroma = has_chroma;
        picture.structure = structure;
        picture.MbaffFrameFlag = MbaffFrameFlag;
        picture.planes = Planes(frame);
        return picture;
    }

    bool operator==(const FrameGeometry&) const = default;
};

// Luma samples to drop at each side of a coded frame.
struct CropWindow {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

}  // namespace decoder
