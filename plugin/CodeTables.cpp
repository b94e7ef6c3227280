/*
 * Turns the implementation's integer codes into host results through a table of pairs, so callers
 * can pass on a failure without knowing the codec's own codes.
 */
#include "plugin/CodeTables.h"

#include "common/ErrorCodes.h"

namespace plugin {
namespace {

// Every other code is a plain codec error.
constexpr std::pair<int, CMResult> ErrorTranslationTable[] = {
    {kSuccessful, kCmOk},
    {kOpenOutOfMemory, kCmOutOfMemory},
    {kErrorInMemoryAllocation, kCmOutOfMemory},
    {kErrorNoInitialization, kCmNotInitialized},
    {kErrorInvalidNativeFlag, kCmBadArguments},
    {kErrorInvalidInputBufferSize, kCmBadArguments},
    {kErrorInvalidChromaFormat, kCmBadArguments},
    {kErrorInvalidComponentType, kCmBadArguments},
    {kErrorInvalidBufferFieldOrder, kCmBadArguments},
    {kErrorInvalidResolution, kCmBadArguments},
    {kErrorInvalidParameter, kCmBadArguments},
    {kErrorInvalidTentFilterFlag, kCmParameterTypeMismatch},
    {kErrorInvalidParameterCode, kCmBadArguments},
};

}  // namespace

CMResult TranslateError(int code) {
    // The first matching row wins. Code 2, for example, gives `kCmOutOfMemory`, while a code
    // without a row falls through to the result below.
    for (const auto& [known, result] : ErrorTranslationTable)
        if (known == code) return result;
    return kCmCodecError;
}

}  // namespace plugin
