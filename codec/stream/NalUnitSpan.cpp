#include "codec/stream/NalUnitSpan.h"

#include "common/ZeroPairs.h"

namespace codec {
namespace {

constexpr size_t kShortStartCode = 3;

// A zero before a start code makes it a four-byte one, unless that byte lies before `limit`.
size_t WithLeadingZero(ByteSpan stream, size_t code, size_t limit) {
    return code > limit && stream[code - 1] == 0 ? code - 1 : code;
}

}  // namespace

// A start code is followed by at least its header byte.
size_t FindStartCode(ByteSpan stream, size_t from) {
    for (size_t at = h264::FindZeroPair(stream, from); at + kShortStartCode < stream.size();
         at = h264::FindZeroPair(stream, at + 1))
        if (stream[at + 2] == 1) return at;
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
