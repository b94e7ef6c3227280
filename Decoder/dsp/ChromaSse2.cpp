#include "Decoder/dsp/ChromaInterp.h"
#include "Decoder/dsp/KernelForms.h"

namespace decoder {
namespace {

// Both planes of a wide block do not fit a vector, so it is two narrow ones.
struct WideChromaMC {
    template <bool HasX, bool HasY>
    static void Predict(uint8_t* dstCb, uint8_t* dstCr, ptrdiff_t dstStride, const uint8_t* srcCb, const uint8_t* srcCr,
                        ptrdiff_t srcStride, int height, int xFrac, int yFrac) {
        for (int x : {0, 4})
            ChromaMC<Words, 4>::Predict<HasX, HasY>(dstCb + x, dstCr + x, dstStride, srcCb + x, srcCr + x, srcStride,
                                                    height, xFrac, yFrac);
    }
};

}  // namespace

void UseChromaSse2(PredictionKernels& kernels) {
    kernels.ChromaMC = {AllChromaCases<ChromaMC<Words, 2>>(), AllChromaCases<ChromaMC<Words, 4>>(),
                        AllChromaCases<WideChromaMC>()};
}

}  // namespace decoder
