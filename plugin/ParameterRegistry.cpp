/*
 * Holds the process-wide parameter table and decides which value types may be widened into which.
 */
#include "plugin/ParameterRegistry.h"

#include <type_traits>

namespace plugin {
namespace {

// 0 for a type that is not arithmetic.
size_t WidthRank(std::string_view typeName) {
    size_t rank = 0;
    // The extra 1 puts `double` at 9, above the 64-bit integers at 8. Signed and unsigned types of
    // one width tie, so neither converts.
    VisitArithmeticType(typeName, [&]<typename T>(T) { rank = sizeof(T) + std::is_floating_point_v<T>; });
    return rank;
}

}  // namespace

std::map<std::pair<Guid, Guid>, ParameterEntry>& ParameterRegistry() {
    static std::map<std::pair<Guid, Guid>, ParameterEntry> registry;
    return registry;
}

bool IsCompatibleValueType(std::string_view source, std::string_view destination) {
    const size_t sourceRank = WidthRank(source);
    return source == destination || (sourceRank != 0 && sourceRank < WidthRank(destination));
}

}  // namespace plugin
