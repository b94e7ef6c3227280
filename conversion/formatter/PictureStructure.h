// The families into which the picture structures and resolutions fall.
#pragma once

#include "interfaces/Vocabulary.h"

namespace conversion {

// The whole picture, line by line.
constexpr bool StoresFrame(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == InterleavedField1Top || structure == InterleavedField2Top || structure == Progressive;
}

// Both fields, one after the other.
constexpr bool StoresEvenLinesFirst(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == Field1ThenField2 || structure == EvenThenOddLines;
}
constexpr bool StoresOddLinesFirst(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == Field2ThenField1 || structure == OddThenEvenLines;
}
constexpr bool StoresFieldsApart(DF_BufferFieldOrder_t structure) {
    return StoresEvenLinesFirst(structure) || StoresOddLinesFirst(structure);
}

constexpr bool StoresBothFields(DF_BufferFieldOrder_t structure) {
    return StoresFrame(structure) || StoresFieldsApart(structure);
}

// One field alone.
constexpr bool StoresOddLinesOnly(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == Field2Only || structure == OddLinesOnly;
}
constexpr bool StoresOneField(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == Field1Only || structure == EvenLinesOnly || StoresOddLinesOnly(structure);
}

// Of the structures that store both fields: the two were taken at the same time.
constexpr bool IsProgressive(DF_BufferFieldOrder_t structure) {
    using enum DF_BufferFieldOrder_t;
    return structure == Progressive || structure == EvenThenOddLines || structure == OddThenEvenLines;
}

// 1 for a resolution that is not known.
constexpr int Divisor(DF_Resolution_t resolution) {
    return resolution == DF_Resolution_t::Half ? 2 : resolution == DF_Resolution_t::Quarter ? 4 : 1;
}

constexpr bool ServesResolution(DF_Resolution_t resolution, bool canReduce) {
    return resolution == DF_Resolution_t::Full || (canReduce && Divisor(resolution) > 1);
}

}  // namespace conversion
