#include "codec/stream/NalUnitSpan.h"

#include <cstring>

namespace codec {
namespace {

constexpr size_t kShortStartCode = 3;

// A zero before a start code makes it a four-byte one, unless that byte lies before `limit`.
size_t WithLeadingZero(ByteSpan stream, size_t code, size_t limit) {
    return code > limit && stream[code - 1] == 0 ? code - 1 : code;
}

}  // namespace

size_t FindStartCode(ByteSpan stream, size_t from) {
    // Coded data is close to random, so looking for the 01 skips most of it.
    for (size_t at = from + 2; at + 1 < stream.size(); ++at) {
        const void* one = std::memchr(&stream[at], 1, stream.size() - 1 - at);
        if (!one) break;
        at = static_cast<size_t>(static_cast<const uint8_t*>(one) - stream.data());
        if (stream[at - 1] == 0 && stream[at - 2] == 0) return at - 2;
    }
    return stream.size();
}

std::optional<NalUnitSpan> FindNextNalUnit(ByteSpan stream, size_t& offset) {
    const size_t code = FindStartCode(stream, offset);
    if (code == stream.size()) {
        offset = stream.size();
        return std::nullopt;
    }
    const size_t begin = WithLeadingZero(stream, code, offset);
    const size_t payload = code + kShortStartCode + 1;
    const size_t nextCode = FindStartCode(stream, payload);
    offset = nextCode == stream.size() ? nextCode : WithLeadingZero(stream, nextCode, payload);
    return NalUnitSpan{stream.subspan(begin, offset - begin), code + kShortStartCode - begin};
}

bool HasThreeStartCodes(ByteSpan stream) {
    size_t count = 0, offset = 0;
    while (const auto unit = FindNextNalUnit(stream, offset)) {
        count += unit->startCodeSize == kShortStartCode ? 1 : 2;
        if (count >= 3) return true;
    }
    return false;
}

}  // namespace codec
