// Typed values keyed by GUID: the parameters of a codec, and the attributes of the host's formats and buffers.
#pragma once

#include <cstdint>

#include "interfaces/Framework.h"
#include "interfaces/Vocabulary.h"

// The value types in slot order, each with the name that its slots carry. This list is the one definition of the 81
// typed slots: the declarations, the calls by type and the forwarding implementation are all made from it.
#define CM_VALUE_TYPES(VALUE, GET_ONLY, TEXT)                                                       \
    VALUE(AudioChannelType, AudioChannelType_t)                                                     \
    VALUE(SampleType, DF_SampleType_t)                                                              \
    GET_ONLY(DataFormatType, IDataFormatType_t)                                                     \
    VALUE(AudioCompressionType, AudioCompressionType_t)                                             \
    VALUE(AudioCompressionFamily, AudioCompressionFamily_t)                                         \
    VALUE(AudioChannelMode, AudioChannelMode_t)                                                     \
    VALUE(MediaStreamType, MediaStreamType_t)                                                       \
    VALUE(BufferStatus, BD_BufferStatus_t)                                                          \
    VALUE(BitRateType, DF_BitRateType_t)                                                            \
    VALUE(Profile, DF_Profile_t)                                                                    \
    VALUE(Level, DF_Level_t)                                                                        \
    VALUE(Pointer, void*)                                                                           \
    VALUE(CodecOperation, CodecOperation_t)                                                         \
    VALUE(FrameLayout, DF_FrameLayout_t)                                                            \
    VALUE(BufferLineOrientation, DF_BufferLineOrientation_t)                                        \
    VALUE(ColorSiting, DF_ColorSiting_t)                                                            \
    VALUE(AspectRatio, DF_AspectRatio_t)                                                            \
    VALUE(ComponentRangeType, DF_ComponentRangeType_t)                                              \
    VALUE(CompressionFactorLabelType, DF_CompressionFactorLabelType_t)                              \
    VALUE(CompressionFamilyEnum, DF_CompressionFamilyEnum_t)                                        \
    VALUE(CompressedFrameType, DF_CompressedFrameType_t)                                            \
    VALUE(CompressionType, DF_CompressionType_t)                                                    \
    VALUE(RasterGeometryType, DF_RasterGeometryType_t)                                              \
    VALUE(BufferFieldOrder, DF_BufferFieldOrder_t)                                                  \
    VALUE(ComponentType, DF_ComponentType_t)                                                        \
    VALUE(SignalStandard, DF_SignalStandard_t)                                                      \
    VALUE(Resolution, DF_Resolution_t)                                                              \
    VALUE(ChromaSubSampling, DF_ChromaSubSampling_t)                                                \
    VALUE(ColorComponentOrder, DF_ColorComponentOrder_t)                                            \
    VALUE(ColorSpace, DF_ColorSpace_t)                                                              \
    TEXT VALUE(Bool, _tqsBool) VALUE(Double, double) VALUE(Int64, int64_t) VALUE(Uint64, uint64_t)  \
        VALUE(Int32, int32_t) VALUE(Uint32, uint32_t) VALUE(Int16, int16_t) VALUE(Uint16, uint16_t) \
            VALUE(Int8, int8_t) VALUE(Uint8, uint8_t)
#define CM_NO_SLOT(Name, Type)

// NOLINTBEGIN(bugprone-macro-parentheses): the arguments are types

struct ICMUnknown : ITQSUnknown {
    // Slots 3 to 42.
#define CM_SETTER(Name, Type) virtual CMResult Set##Name(const Guid& id, Type value) = 0;
    CM_VALUE_TYPES(CM_SETTER, CM_NO_SLOT,
                   virtual CMResult SetText(const Guid& id, const char* text, uint32_t size) = 0;)
#undef CM_SETTER

    // Slots 43 to 83. `size` brings the room in `text` and takes back the length of the text.
#define CM_GETTER(Name, Type) virtual CMResult Get##Name(const Guid& id, Type* value) = 0;
    CM_VALUE_TYPES(CM_GETTER, CM_GETTER, virtual CMResult GetText(const Guid& id, char* text, uint32_t* size) = 0;)
#undef CM_GETTER
};

// The slots of a value type.
template <typename T>
struct SlotsOf;

#define CM_SLOTS(Name, Type)                                 \
    template <>                                              \
    struct SlotsOf<Type> {                                   \
        static constexpr auto kSet = &ICMUnknown::Set##Name; \
        static constexpr auto kGet = &ICMUnknown::Get##Name; \
    };
CM_VALUE_TYPES(CM_SLOTS, CM_NO_SLOT, )
#undef CM_SLOTS

// Implements the typed slots of `Interface`, other than the text pair, by two member templates of `Derived`:
// `CMResult SetValue(const Guid&, T)` and `CMResult GetValue(const Guid&, T*)`.
template <typename Derived, typename Interface>
class TypedSlots : public Interface {
public:
#define CM_SETTER(Name, Type) \
    CMResult Set##Name(const Guid& id, Type value) final { return static_cast<Derived*>(this)->SetValue(id, value); }
#define CM_GETTER(Name, Type) \
    CMResult Get##Name(const Guid& id, Type* value) final { return static_cast<Derived*>(this)->GetValue(id, value); }
    CM_VALUE_TYPES(CM_SETTER, CM_NO_SLOT, )
    CM_VALUE_TYPES(CM_GETTER, CM_GETTER, )
#undef CM_SETTER
#undef CM_GETTER
};

// NOLINTEND(bugprone-macro-parentheses)

// A key that knows its value type, so that the compiler picks the slot.
template <typename T>
struct Attribute {
    using Value = T;
    Guid id;

    constexpr explicit Attribute(const char (&text)[37]) : id(ParseGuid(text)) {}
};

// The room for a text value, its terminator included.
inline constexpr uint32_t kTextValueSize = 256;
using TextAttribute = Attribute<const char*>;

template <typename T>
CMResult Set(ICMUnknown& object, const Attribute<T>& attribute, typename Attribute<T>::Value value) {
    return (object.*SlotsOf<T>::kSet)(attribute.id, value);
}

template <typename T>
CMResult Get(ICMUnknown& object, const Attribute<T>& attribute, T& value) {
    return (object.*SlotsOf<T>::kGet)(attribute.id, &value);
}

// For attributes that may be absent.
template <typename T>
T GetOr(ICMUnknown& object, const Attribute<T>& attribute, typename Attribute<T>::Value absent = {}) {
    T value = absent;
    return Get(object, attribute, value) == kCmOk ? value : absent;
}
