// The formatters that a variant describes. A named class is one line:
//
//     struct COptDCTInputFormatter_YUV_UCHAR final : InputFormatter<kYuv8Input> {};
#pragma once

#include <memory>
#include <type_traits>

#include "conversion/formatter/Formatter.h"
#include "conversion/formatter/Variants.h"
#include "conversion/formatter/walks/Walks.h"

namespace conversion {

// The variant is bound by reference as a template argument, so it must be an object with static
// storage duration. Each instantiation is a class of its own with its data fixed at compile time;
// the methods only test the call and hand that data to a walk.
template <const InputVariant& kVariant>
class InputFormatter : public CDCTInputFormatter {
public:
    FormatResult FormatMacroblock(const uint8_t* source, int16_t* blocks, uint32_t count,
                                  const InputPictureInfo_t& picture) override {
        // The check comes before the walk, so a refused call returns its error with no block
        // written. ReadBlocks then picks its behaviour from the variant.
        if (FormatResult error = CheckCall(blocks)) return error;
        return ReadBlocks(kVariant, info_, {source, blocks, count, picture});
    }

    // `first` and `end` bound the lines as a range, unlike the output side, which takes a first
    // line and a count.
    FormatResult FormatLines(const uint8_t* source, void* planes, uint32_t first, uint32_t end,
                             const InputPictureInfo_t& picture) override {
        if (FormatResult error = CheckCall(planes)) return error;
        return ReadLines(kVariant, info_, {source, planes, first, end, picture});
    }
};

// Differs from InputFormatter in the type of its variant, which selects another overload of
// ReadBlocks, and in having no line path at all.
template <const RgbCodecInputVariant& kVariant>
class RgbCodecInputFormatter : public CDCTInputFormatter {
public:
    FormatResult FormatMacroblock(const uint8_t* source, int16_t* blocks, uint32_t count,
                                  const InputPictureInfo_t& picture) override {
        if (FormatResult error = CheckCall(blocks)) return error;
        return ReadBlocks(kVariant, info_, {source, blocks, count, picture});
    }

    // Refuses before looking at any argument, so even a call with null pointers gets this result.
    FormatResult FormatLines(const uint8_t*, void*, uint32_t, uint32_t, const InputPictureInfo_t&) override {
        return kFormatUnsupported;
    }
};

// `Sample` is uint16_t for a _10BitIn class.
template <const OutputVariant& kVariant, typename Sample = uint8_t>
class OutputFormatter : public CDCTOutputFormatter {
public:
    FormatResult FormatMacroblock(uint16_t* blocks, uint8_t* destination, uint32_t count,
                                  MacroblockFormatRecord& record) override {
        if (FormatResult error = CheckCall(blocks, destination)) return error;
        return WriteBlocks(kVariant, info_, {blocks, destination, count, record});
    }

    // The plane pointers are untyped because the same signature serves planes of bytes and planes
    // of words; `Sample` decides how they are read.
    FormatResult FormatLines(const void* luma, const void* cb, const void* cr, uint8_t* destination, uint32_t firstLine,
                             uint32_t lineCount, const LineFormatRecord& record) override {
        if (FormatResult error = CheckCall(luma, cb, cr, destination)) return error;
        // The 1 is the chroma step: Cb and Cr lie in planes of their own, so the next pair's
        // sample is the next element.
        return WritePlanes<Sample>(kVariant.shape, LinePath(), info_,
                                   {Planes(luma, cb, cr), 1, destination, firstLine, lineCount, record, lineBuffers_});
    }

    FormatResult FormatBothFields(const std::array<FieldLines, 2>& fields, uint32_t lineCount) override {
        // Both fields are tested before either is converted, so a bad second field leaves the
        // first unwritten too.
        for (const FieldLines& field : fields)
            if (FormatResult error = CheckCall(field.luma, field.cb, field.cr, field.destination)) return error;
        const auto call = [&](const FieldLines& field) {
            return LineOutputCall<Sample>{
                Planes(field.luma, field.cb, field.cr), 1, field.destination, 0, lineCount, field.record, lineBuffers_};
        };
        return WriteBothFields<Sample>(kVariant.shape, LinePath(), info_, {call(fields[0]), call(fields[1])});
    }

    // The planes here are bytes whatever `Sample` is, so a class for 10-bit planes also takes this
    // path with uint8_t and the variant's `interleavedChroma`.
    FormatResult FormatLines420(const uint8_t* luma, const uint8_t* chroma, uint8_t* destination, uint32_t lineCount,
                                const LineFormatRecord& record) override {
        if (FormatResult error = CheckCall(luma, chroma, destination)) return error;
        // Cb and Cr alternate in one plane, so Cr starts one byte after Cb and both advance by 2.
        // The fourth pair, for example, has its Cb at chroma[6] and its Cr at chroma[7].
        return WritePlanes<uint8_t>(kVariant.shape, kVariant.interleavedChroma, info_,
                                    {{luma, chroma, chroma + 1}, 2, destination, 0, lineCount, record, lineBuffers_});
    }

private:
    // Casts without testing: the planes must really hold elements of type `Sample`, or every
    // offset into them is wrong.
    static PlanarRow<const Sample> Planes(const void* luma, const void* cb, const void* cr) {
        return {static_cast<const Sample*>(luma), static_cast<const Sample*>(cb), static_cast<const Sample*>(cr)};
    }

    // The two paths have different types, so the choice must be made with `if constexpr`; with a
    // plain `if`, the branch not taken would fail to compile against the return type.
    static const LineOutputPath<Sample>& LinePath() {
        if constexpr (std::is_same_v<Sample, uint8_t>)
            return kVariant.lines;
        else
            return kVariant.lines10Bit;
    }
};

template <const RgbCodecOutputVariant& kVariant>
class RgbCodecOutputFormatter : public CDCTOutputFormatter {
public:
    FormatResult FormatMacroblock(uint16_t* blocks, uint8_t* destination, uint32_t count,
                                  MacroblockFormatRecord& record) override {
        if (FormatResult error = CheckCall(blocks, destination)) return error;
        return WriteBlocks(kVariant, info_, {blocks, destination, count, record});
    }

    // Gives the same answer as FormatLines, so the two stay in step when a variant changes
    // `linesResult`.
    FormatResult ReservedOperation3() override { return kVariant.linesResult; }

    FormatResult FormatLines(const void*, const void*, const void*, uint8_t*, uint32_t, uint32_t,
                             const LineFormatRecord&) override {
        return kVariant.linesResult;
    }

    // Has a result separate from that of FormatLines, so a variant can accept one call and refuse
    // the other. With kFormatOk the call succeeds and writes nothing.
    FormatResult FormatLines420(const uint8_t*, const uint8_t*, uint8_t*, uint32_t, const LineFormatRecord&) override {
        return kVariant.lines420Result;
    }
};

// How to make the two forms of a class.
template <typename Base>
struct ClassPair {
    // Both pointers are null in a pair that a table row leaves out, so test them before calling.
    std::unique_ptr<Base> (*plain)() = nullptr;
    std::unique_ptr<Base> (*vector)() = nullptr;
};

// The base is derived from `Plain` alone, and whatever is not an input formatter counts as an
// output formatter. `Vector` must share that base, or the conversion of its pointer does not
// compile.
template <typename Plain, typename Vector>
constexpr auto Classes() {
    using Base =
        std::conditional_t<std::is_base_of_v<CDCTInputFormatter, Plain>, CDCTInputFormatter, CDCTOutputFormatter>;
    // The lambdas capture nothing, so they convert to plain function pointers and the pair can be
    // a compile-time constant. Each call makes a new object, which the caller owns.
    return ClassPair<Base>{[]() -> std::unique_ptr<Base> { return std::make_unique<Plain>(); },
                           []() -> std::unique_ptr<Base> { return std::make_unique<Vector>(); }};
}

// The classes of one pixel layout: a row of the factory's table.
struct FormatterFamily {
    DF_ComponentType_t componentType;
    ClassPair<CDCTInputFormatter> input;
    ClassPair<CDCTInputFormatter> rgbCodecInput{};  // RGB layouts only
    ClassPair<CDCTOutputFormatter> output;
    ClassPair<CDCTOutputFormatter> output10Bit;
    ClassPair<CDCTOutputFormatter> rgbCodecOutput;
};

}  // namespace conversion
