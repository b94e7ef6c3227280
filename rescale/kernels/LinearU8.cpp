/*
 * Filters one channel of 8-bit samples, first along a row into 16-bit values and then between two
 * such rows back to 8 bits. Both passes keep count of what is finished and end in the template
 * from Linear.h, so a vector form may stop at any point, even at zero.
 */
#include "rescale/kernels/LinearU8.h"

#include "platform/Platform.h"
#include "rescale/kernels/Linear.h"

namespace rescale {

// Each pass gives the row to the widest form first; what that leaves goes to the next, and the rest to the plain form.

void LinearHorizontalU8(const uint8_t* srcRow, const RowKernelArgs& args, uint16_t* out) {
    RowKernelArgs rest = args;
    const auto run = [&](const LinearU8Kernels& kernels) {
        AxisTaps& columns = rest.columns;
        const WeightPair* weights = columns.Weights<WeightPair>();
        const int done =
            kernels.horizontal(srcRow, args.plane.srcSize.width, columns.indices, weights, out, columns.count);
        // Indices and weights advance together, while `srcRow` stays, because the indices count
        // from its start. With 100 columns and 96 done, four remain.
        columns = {columns.count - done, columns.indices + done, weights + done};
        out += done;
    };
    // AVX2 instructions would fault on a processor without them, hence the test.
    if (platform::CpuFeatures().avx2) run(kLinearU8Avx2);
    run(kLinearU8Sse2);
    LinearHorizontal<uint8_t, 1>(srcRow, rest, out);
}

void LinearVerticalU8(uint8_t* dstRow, int count, WeightPair weight, FilteredRows<uint16_t, 2> rows) {
    int done = 0;
    const auto run = [&](const LinearU8Kernels& kernels) {
        done += kernels.vertical(rows[0] + done, rows[1] + done, weight.second, dstRow + done, count - done);
    };
    // A lower weight of `kOne` is outside what the vector forms accept; the template then does the
    // whole row.
    if (weight.second < WeightPair::kOne) {
        if (platform::CpuFeatures().avx2) run(kLinearU8Avx2);
        run(kLinearU8Sse2);
    }
    LinearVertical<uint8_t, Packing::Dense>(dstRow + done, count - done, weight, {rows[0] + done, rows[1] + done});
}

}  // namespace rescale
