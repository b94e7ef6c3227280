// Turns parsed macroblocks into samples: the prediction is formed in the picture itself and the residual added there.
#pragma once

#include "Decoder/macroblock/Macroblock.h"
#include "Decoder/macroblock/SliceParameters.h"
#include "Decoder/recon/InterPrediction.h"

namespace decoder {

class Reconstructor {
public:
    Reconstructor(const CodedPicture& picture, const ReconstructionParameters& parameters)
        : picture_(picture), parameters_(parameters), inter_(picture, parameters) {}

    // Writes only the macroblock's own samples. The macroblocks that it names as available are reconstructed.
    void Reconstruct(const Macroblock& mb);

private:
    const CodedPicture picture_;
    const ReconstructionParameters& parameters_;
    InterPredictor inter_;
};

}  // namespace decoder
