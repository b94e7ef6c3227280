/*
 * Turns the formats that a codec lists into plain descriptions, and builds the matching
 * description of raw frames. `ListFormats` drives the codec's capability cursor and
 * `DescribeFormat` copies out what an entry says; `FindFormat` searches that list by id.
 * `MakeRawFormat` reads the chosen format's attributes again and joins them with a pixel layout,
 * while `FrameBytes` gives the buffer size that follows. An attribute that cannot be read ends the
 * work with a `CodecError`.
 */
#include "host/Formats.h"

#include "interfaces/Attributes.h"

namespace host {
namespace {

template <typename T>
T Read(CDF& format, const Attribute<T>& attribute) {
    T value{};
    if (CMResult result = Get(format, attribute, value)) throw CodecError("a format lacks an attribute", result);
    return value;
}

std::string ReadName(CDF& format) {
    char name[kTextValueSize];
    // Goes in as the room in `name`, closing zero included.
    uint32_t size = sizeof name;
    if (CMResult result = format.GetText(DFA_CompressionName.id, name, &size))
        throw CodecError("a format lacks its name", result);
    return name;
}

FrameSize ActiveFrame(DF_SignalStandard_t standard) {
    switch (standard) {
        case DF_SignalStandard_t::Sd525: return {720, 486};
        case DF_SignalStandard_t::Sd625: return {720, 576};
        case DF_SignalStandard_t::Hd720Progressive: return {1280, 720};
        // Every standard not named above gets the 1080-line frame.
        default: return {1920, 1080};
    }
}

Format DescribeFormat(CDF& entry) {
    // The entry itself goes back to the codec as the cursor of the next call, so the format keeps
    // a copy. The coded height is held per field: 544 lines with a field count of 2 make 1088.
    Format format{.object = Ref<CDF>::Adopt(entry.Duplicate()),
                  .id = Read(entry, DFA_CompressionId),
                  .name = ReadName(entry),
                  .frame = ActiveFrame(Read(entry, DFA_SignalStandard)),
                  .coded = {Read(entry, DFA_CodedWidth), Read(entry, DFA_CodedHeight) * Read(entry, DFA_FieldCount)},
                  .frameRate = Read(entry, DFA_FrameRate),
                  .bitRate = Read(entry, DFA_BitRate)};
    // The attributes were read from `entry`, not from the copy, so this is early enough to notice
    // a failed one.
    if (!format.object) throw CodecError("cannot copy a format", kCmOutOfMemory);
    return format;
}

DF_BufferFieldOrder_t InterleavedFieldOrder(CDF& format) {
    if (Read(format, DFA_FrameLayout) == DF_FrameLayout_t::FullFrame) return DF_BufferFieldOrder_t::Progressive;
    // The top line of a 486-line frame belongs to the second field.
    return Read(format, DFA_SignalStandard) == DF_SignalStandard_t::Sd525 ? DF_BufferFieldOrder_t::InterleavedField2Top
                                                                          : DF_BufferFieldOrder_t::InterleavedField1Top;
}

}  // namespace

std::vector<Format> ListFormats(ICodec& codec) {
    std::vector<Format> formats;
    Ref<CDF> entry;
    for (;;) {
        // The cursor is null for the first call and the previous entry after that. Whatever comes
        // back is adopted before the result is looked at, so the normal end and a throw both
        // release it.
        CDF* cursor = entry.Detach();
        const CMResult result = codec.GetCapabilities(&cursor);
        entry = Ref<CDF>::Adopt(cursor);
        // The end of the list is a nonzero result too, which `Check` would turn into an exception.
        if (result == kCmNoMoreCapabilities) return formats;
        Check(codec, result, "listing the formats");
        formats.push_back(DescribeFormat(*entry));
    }
}

Format FindFormat(const Plugin& plugin, uint32_t id) {
    // The codec is needed for the listing alone, since each format holds its own copy of the
    // entry.
    for (const Format& format : ListFormats(*plugin.CreateCodec()))
        if (format.id == id) return format;
    throw std::runtime_error("unknown format " + std::to_string(id));
}

const PixelLayout& FindPixelLayout(std::string_view name) {
    for (const PixelLayout& layout : kPixelLayouts)
        if (layout.name == name) return layout;
    throw std::runtime_error("unknown pixel layout " + std::string(name));
}

size_t FrameBytes(const PixelLayout& layout, FrameSize size) {
    // 4:2:2 has two samples per pixel, B G R A has four.
    const size_t samples = size_t{size.width} * size.height * (layout.rgb ? 4 : 2);
    switch (layout.componentType) {
        case DF_ComponentType_t::Byte: return samples;
        // Ten bits per sample, as one byte and a quarter: a YCbCr frame of 1920 x 1080 has 4147200
        // samples and takes 5184000 bytes.
        case DF_ComponentType_t::Split2_8: return samples + samples / 4;
        case DF_ComponentType_t::Float: return samples * 4;
        // A row is filled up to whole groups of 48 pixels, each 128 bytes: 1280 pixels need 27
        // groups, so 3456 bytes.
        case DF_ComponentType_t::V210: return size_t{(size.width + 47) / 48} * 128 * size.height;
        default: return samples * 2;
    }
}

RawFormat MakeRawFormat(Host& host, const Format& format, const PixelLayout& layout, DF_RasterGeometryType_t geometry) {
    CDF& compressed = *format.object;
    const Ref<DataFormat> raw = host.NewDataFormat(false);
    raw->BeginEdit();
    Set(*raw, DFA_ColorSpace, layout.rgb ? DF_ColorSpace_t::Rgb : Read(compressed, DFA_ColorSpace));
    Set(*raw, DFA_ColorComponentOrder, layout.rgb ? DF_ColorComponentOrder_t::Bgra : DF_ColorComponentOrder_t::CbYCrY);
    Set(*raw, DFA_ChromaSubSampling,
        layout.rgb ? DF_ChromaSubSampling_t::Chroma4444 : DF_ChromaSubSampling_t::Chroma422);
    Set(*raw, DFA_ComponentType, layout.componentType);
    Set(*raw, DFA_ComponentRange, DF_ComponentRangeType_t::Video);
    Set(*raw, DFA_SignalStandard, Read(compressed, DFA_SignalStandard));
    Set(*raw, DFA_FieldOrder, InterleavedFieldOrder(compressed));
    Set(*raw, DFA_Resolution, DF_Resolution_t::Full);
    Set(*raw, DFA_LineOrientation, DF_BufferLineOrientation_t::TopDown);
    Set(*raw, DFA_RasterGeometry, geometry);
    Set(*raw, DFA_Opaque6572, layout.rgb ? _tqsBool::True : _tqsBool::False);
    Set(*raw, DFA_Opaque57D0, 16);
    Set(*raw, DFA_Opaque53CF, layout.rgb ? _tqsBool::True : _tqsBool::Unset);
    raw->EndEdit();

    const FrameSize size = geometry == DF_RasterGeometryType_t::Coded ? format.coded : format.frame;
    // `raw` drops its reference on return, so the result has to hold one of its own.
    return {Ref<UDF>::Share(raw.get()), size, FrameBytes(layout, size)};
}

}  // namespace host
