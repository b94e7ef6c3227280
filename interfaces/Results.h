// The two families of result codes that cross the host boundary.
#pragma once

#include <cstdint>

// Component framework and module entry points: negative means failure.
using TQSResult = int32_t;

// Not the only success: positive codes pass `Failed` too, so a caller that needs an object tests
// for it or compares with this value.
inline constexpr TQSResult kTqsOk = 0;
inline constexpr TQSResult kTqsNoEntry = 1;  // a success: a look-up or a walk has nothing (more) to deliver
// The cast turns a code with its top bit set into a negative number: 0x80000002 becomes
// -2147483646, which `Failed` recognises by its sign.
inline constexpr TQSResult kTqsOutOfMemory = TQSResult(0x80000002);
inline constexpr TQSResult kTqsInvalidArgument = TQSResult(0x80000003);
inline constexpr TQSResult kTqsNoInterface = TQSResult(0x80000004);
inline constexpr TQSResult kTqsNullPointer = TQSResult(0x80000005);
inline constexpr TQSResult kTqsFailure = TQSResult(0x80000008);
inline constexpr TQSResult kTqsUnexpected = TQSResult(0x8000FFFF);
inline constexpr TQSResult kTqsNoAggregation = TQSResult(0x80040110);
inline constexpr TQSResult kTqsClassNotAvailable = TQSResult(0x80040111);
inline constexpr TQSResult kTqsMissingAttribute = TQSResult(0xA000006A);

// Looks at the sign alone, so `kTqsNoEntry`, 1, passes as success. It does not fit a `CMResult`:
// `kCmBadArguments` is 1 as well and would pass too.
constexpr bool Failed(TQSResult result) { return result < 0; }

// Codec manager (`ICodec`, `ICMDebug`, attribute access): anything but 0 means failure.
using CMResult = uint32_t;

// Has to stay zero, because callers write `if (CMResult result = ...)` and take every other value
// for a failure.
inline constexpr CMResult kCmOk = 0;
inline constexpr CMResult kCmBadArguments = 1;
inline constexpr CMResult kCmOutOfMemory = 2;
// What `DecodeFrame` answers while the codec is configured for encoding.
inline constexpr CMResult kCmNotImplemented = 3;
inline constexpr CMResult kCmNotInitialized = 5;
inline constexpr CMResult kCmBufferNotAligned = 8;
inline constexpr CMResult kCmUnknownCompression = 9;
inline constexpr CMResult kCmUnsupportedColorSpace = 10;
inline constexpr CMResult kCmUnsupportedComponentOrder = 11;
inline constexpr CMResult kCmUnsupportedChromaSubSampling = 12;
inline constexpr CMResult kCmUnsupportedResolution = 13;
inline constexpr CMResult kCmUnsupportedComponentType = 15;
inline constexpr CMResult kCmUnsupportedFieldOrder = 16;
inline constexpr CMResult kCmUnsupportedGeometry = 17;
// `SetInputOutputDataFormats` returns this when `IsValid` of either format gives anything but
// `_tqsBool::True`, so `Unset` is refused as well.
inline constexpr CMResult kCmInvalidDataFormat = 23;
inline constexpr CMResult kCmNoImplementation = 25;
inline constexpr CMResult kCmUnknownRaster = 26;
inline constexpr CMResult kCmNoMoreCapabilities = 29;
inline constexpr CMResult kCmNotStarted = 30;
inline constexpr CMResult kCmInvalidOperation = 32;
inline constexpr CMResult kCmCodecNotReady = 35;
inline constexpr CMResult kCmCodecError = 36;
// Takes the place of an exception that reaches `CCMLGXCodec::Guarded`, whatever its type.
inline constexpr CMResult kCmException = 38;
// Frame calls return this until a configuration has succeeded, and again after a later one has
// failed.
inline constexpr CMResult kCmNoTransmogrifier = 39;
inline constexpr CMResult kCmSignalStandardMismatch = 40;
inline constexpr CMResult kCmAdaptationFailed = 41;
inline constexpr CMResult kCmParameterNotRegistered = 42;
inline constexpr CMResult kCmParameterTypeMismatch = 43;
inline constexpr CMResult kCmTextTooLong = 44;
inline constexpr CMResult kCmTextDoesNotFit = 45;
inline constexpr CMResult kCmParameterLocked = 46;
inline constexpr CMResult kCmBufferTooSmall = 128;
inline constexpr CMResult kCmPresetHeightMismatch = 200;
inline constexpr CMResult kCmPresetWidthMismatch = 201;
inline constexpr CMResult kCmUnknownLevel = 202;
inline constexpr CMResult kCmUnknownProfile = 203;
inline constexpr CMResult kCmSampleDescTooSmall = 260;
inline constexpr CMResult kCmNoSampleDescMemory = 264;
