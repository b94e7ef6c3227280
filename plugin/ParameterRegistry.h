// Where in a codec object each of its parameters lives, and of which type it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "interfaces/ICMUnknown.h"

namespace plugin {

struct ParameterEntry {
    std::string_view typeName;
    ptrdiff_t offset;  // from the `CCMUnknown` part of the object; a text needs room for `kTextValueSize` bytes
    bool lockable;     // refuses to be set while the object's parameters are locked
};

// Keyed by codec id and parameter id. It is read without a lock, so a codec class would have to fill it before its
// first instance exists; the H.264 codec registers nothing.
std::map<std::pair<Guid, Guid>, ParameterEntry>& ParameterRegistry();

// Value types are told apart by the names that the host's compiler gives them.
template <typename T>
inline constexpr std::string_view kEnumTypeName;
#define CM_ENUM_NAME(Name, Type) \
    template <>                  \
    inline constexpr std::string_view kEnumTypeName<Type> = "enum " #Type;
CM_VALUE_TYPES(CM_ENUM_NAME, CM_ENUM_NAME, )
#undef CM_ENUM_NAME

// clang-format off
template <typename T> inline constexpr std::string_view kTypeName = kEnumTypeName<T>;
template <> inline constexpr std::string_view kTypeName<char*> = "char *";
template <> inline constexpr std::string_view kTypeName<void*> = "void * __ptr64";
template <> inline constexpr std::string_view kTypeName<double> = "double";
template <> inline constexpr std::string_view kTypeName<int64_t> = "__int64";
template <> inline constexpr std::string_view kTypeName<uint64_t> = "unsigned __int64";
template <> inline constexpr std::string_view kTypeName<int32_t> = "long";
template <> inline constexpr std::string_view kTypeName<uint32_t> = "unsigned long";
template <> inline constexpr std::string_view kTypeName<int16_t> = "short";
template <> inline constexpr std::string_view kTypeName<uint16_t> = "unsigned short";
template <> inline constexpr std::string_view kTypeName<int8_t> = "signed char";
template <> inline constexpr std::string_view kTypeName<uint8_t> = "unsigned char";
// clang-format on

// Calls `visit` with a zero of the arithmetic type called `name`, if there is one.
template <typename Visit>
void VisitArithmeticType(std::string_view name, Visit visit) {
    const auto tryEach = [&](auto... zero) { ((name == kTypeName<decltype(zero)> ? visit(zero) : void()), ...); };
    tryEach(int8_t{}, uint8_t{}, int16_t{}, uint16_t{}, int32_t{}, uint32_t{}, int64_t{}, uint64_t{}, double{});
}

// Whether a `source` value may be stored in a `destination` parameter: the same type, or a strictly wider arithmetic
// one, whatever the signs. `double` counts as wider than every integer.
bool IsCompatibleValueType(std::string_view source, std::string_view destination);

}  // namespace plugin
