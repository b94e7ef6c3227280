// The forms in which each kernel family exists, and how a family's template becomes a table.
#pragma once

#include <utility>

#include "Decoder/dsp/DecoderDsp.h"

namespace decoder {

// How a prediction kernel puts its samples: over what the destination holds, or as their mean with it.
enum class Store { Plain, Averaged };

PredictionKernels PlainPredictionKernels();
ResidualKernels PlainResidualKernels();
EdgeKernels PlainEdgeKernels();

// Each replaces the kernels that it has a form of.
void UseLumaSse2(LumaKernelSet& set);
void UseChromaSse2(PredictionKernels& kernels);
void UseWeightingSse2(PredictionKernels& kernels);
void UseResidualSse2(ResidualKernels& kernels);
void UseEdgesSse2(EdgeKernels& kernels);
void UseLumaAvx2(LumaKernelSet& set);
void UseChromaAvx2(PredictionKernels& kernels);
void UseResidualAvx2(ResidualKernels& kernels);
void UseResidualSquareAvx2(ResidualKernels& kernels);

// Take the squares that the AVX2 forms decline.
void DequantIdctSquareAddSse2(uint8_t* dst, ptrdiff_t stride, const int16_t* levels, const uint16_t* scale, int qpDiv6,
                              const int16_t* dc);
void DequantIdctSquareSse2(int16_t* residual, const int16_t* levels, const uint16_t* scale, int qpDiv6);

// The sixteen positions of `Family::Predict<xFrac, yFrac>`, by LumaPosition.
template <typename Family>
constexpr std::array<LumaKernel, 16> AllLumaPositions() {
    return []<int... Position>(std::integer_sequence<int, Position...>) {
        return std::array<LumaKernel, 16>{&Family::template Predict<Position / 4, Position % 4>...};
    }
    (std::make_integer_sequence<int, 16>());
}

// The four cases of `Family::Predict<hasX, hasY>`, by ChromaCase.
template <typename Family>
constexpr std::array<ChromaKernel, 4> AllChromaCases() {
    return {&Family::template Predict<false, false>, &Family::template Predict<true, false>,
            &Family::template Predict<false, true>, &Family::template Predict<true, true>};
}

}  // namespace decoder
