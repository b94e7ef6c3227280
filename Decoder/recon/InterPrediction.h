// Motion-compensated prediction of a macroblock (H.264 8.4.2), partition by partition, straight into the picture.
#pragma once

#include <array>
#include <cstdint>

#include "Decoder/dsp/DecoderDsp.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/macroblock/Macroblock.h"
#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/recon/ReferenceFetch.h"

namespace decoder {

class InterPredictor {
public:
    InterPredictor(const CodedPicture& picture, const ReconstructionParameters& parameters)
        : picture_(picture), parameters_(parameters) {}

    // Every quadrant uses at least one list, with an index below that list's count.
    void Predict(const Macroblock& mb, const SampleArea& samples);

private:
    // In luma samples of the macroblock's own frame or field.
    struct Block {
        int x;
        int y;
        int width;
        int height;
    };

    void PredictQuadrant(int x, int y);
    template <int kWidth, int kHeight>
    void PredictBlock(int x, int y);
    // One that weighs its lists otherwise than by their plain mean.
    void PredictWeighted(int x, int y, Block block);

    // Where a prediction goes: `x` and `y` luma samples into `area`. The area itself stays in place, so that the few
    // blocks near an edge, which take it by address, need no copy of it.
    struct Destination {
        const SampleArea& area;
        int x;
        int y;

        uint8_t* Luma() const { return area.luma + y * area.luma_stride + x; }
        ptrdiff_t ChromaOffset() const { return y / 2 * area.chroma_stride + x / 2; }
    };

    // With Store::Averaged, `to` holds the prediction from list 0 and ends with the mean of both.
    void Interpolate(Destination to, const ReferencePicture& reference, Block block, MotionVector mv, Store store);
    void InterpolateNearEdge(Destination to, const ReferencePicture& reference, Block block, MotionVector mv,
                             Store store);
    const LumaKernels& LumaKernelsFor(Store store) const {
        return store == Store::Averaged ? lumaKernels_->averaging : lumaKernels_->kernels;
    }
    const ChromaKernels& ChromaKernelsFor(Store store) const {
        const PredictionKernels& kernels = parameters_.dsp->prediction;
        return store == Store::Averaged ? kernels.AveragingChromaMC : kernels.ChromaMC;
    }

    void Weigh(const SampleArea& samples, Block block, const ReferencePicture& reference) const;
    void Combine(const SampleArea& first, const SampleArea& second, Block block,
                 const std::array<BiWeights, 3>& weights) const;
    std::array<BiWeights, 3> ExplicitWeights(const ReferencePicture& first, const ReferencePicture& second) const;
    int Log2WeightDenom(int plane) const;

    const CodedPicture picture_;
    const ReconstructionParameters& parameters_;

    // Of the macroblock at hand.
    const Macroblock* mb_ = nullptr;
    SampleArea samples_{};
    const ReferenceLists* references_ = nullptr;
    const LumaKernelSet* lumaKernels_ = nullptr;
    int lumaHeight_ = 0;

    std::array<EdgeBuffer, 2> edgeBuffers_;
    // The list 1 prediction of a block that weighs its two lists.
    alignas(16) uint8_t secondLuma_[kMbSize * kMbSize];
    alignas(16) uint8_t secondChroma_[2][kChromaMbSize * kChromaMbSize];
};

}  // namespace decoder
