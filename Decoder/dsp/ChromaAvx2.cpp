#include "Decoder/dsp/ChromaInterp.h"
#include "Decoder/dsp/KernelForms.h"
#include "Decoder/dsp/WideVectors.h"

namespace decoder {

void UseChromaAvx2(PredictionKernels& kernels) {
    kernels.ChromaMC = {AllChromaCases<ChromaMC<Words, 2>>(), AllChromaCases<ChromaMC<Words, 4>>(),
                        AllChromaCases<ChromaMC<WideWords, 8>>()};
}

}  // namespace decoder
