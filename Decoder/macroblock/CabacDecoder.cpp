/*
 * Prepares the context variables of the arithmetic decoder. Each state is packed once, at compile
 * time, into a word with its range row; one table then gives the successor of every state, the
 * other the context for every initial state. At run time the Init functions only compute an index
 * for each context and copy the word.
 */
#include "Decoder/macroblock/CabacDecoder.h"

namespace decoder {
namespace {

constexpr CABAC_CONTEXT MakeContext(unsigned pStateIdx, unsigned valMPS) {
    uint64_t word = 0;
    // The first entry ends up in the top quarter, and the shift by 7 keeps the lowest bits free
    // for the state.
    for (uint64_t lpsRange : h264::kCabacRangeLps[pStateIdx]) word = word << 16 | lpsRange << 7;
    return CABAC_CONTEXT{word | pStateIdx << 1 | valMPS};
}

constexpr auto MakeTransitions() {
    std::array<CABAC_CONTEXT, 2 * kCabacStates> transitions{};
    for (unsigned state = 0; state < kCabacStates; ++state) {
        const unsigned pStateIdx = state >> 1;
        const unsigned valMPS = state & 1;
        // State 5 has its successors at 122 after the most probable symbol and at 133 after the
        // other.
        transitions[kCabacStates - 1 - state] = MakeContext(h264::kCabacNextStateMps[pStateIdx], valMPS);
        transitions[kCabacStates + state] =
            MakeContext(h264::kCabacNextStateLps[pStateIdx], pStateIdx == 0 ? 1 - valMPS : valMPS);
    }
    return transitions;
}

constexpr auto kContextByPreState = [] {
    std::array<CABAC_CONTEXT, kCabacStates> contexts{};
    for (unsigned preCtxState = 0; preCtxState < kCabacStates; ++preCtxState)
        contexts[preCtxState] = preCtxState <= 63 ? MakeContext(63 - preCtxState, 0) : MakeContext(preCtxState - 64, 1);
    return contexts;
}();

// 9.3.1.1.
void InitContexts(CABAC_DECODER_CONTEXTS& contexts, int SliceQPY, int column) {
    for (size_t ctxIdx = 0; ctxIdx < contexts.size(); ++ctxIdx) {
        const h264::CabacInitPair pair = h264::kCabacInit[ctxIdx][column];
        // The clamp keeps pStateIdx at 62 or below. For m = 20, n = -15 and QP 26 the sum is 32 -
        // 15 = 17, which gives pStateIdx 46 with valMPS 0.
        contexts[ctxIdx] = kContextByPreState[std::clamp((pair.m * SliceQPY >> 4) + pair.n, 1, 126)];
    }
}

}  // namespace

constinit const std::array<CABAC_CONTEXT, 2 * kCabacStates> kCabacTransitions = MakeTransitions();

void InitCabacContextsI(CABAC_DECODER_CONTEXTS& contexts, int SliceQPY) { InitContexts(contexts, SliceQPY, 0); }

void InitCabacContextsPB(CABAC_DECODER_CONTEXTS& contexts, int SliceQPY, int cabac_init_idc) {
    InitContexts(contexts, SliceQPY, 1 + cabac_init_idc);
}

}  // namespace decoder
