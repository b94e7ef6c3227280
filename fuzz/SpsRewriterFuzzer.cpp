// Feeds arbitrary bytes to the size rewriter, and holds what it writes against the decoder's parser. An input is the
// new width and height, how much room to offer, and then the set.

#include <algorithm>
#include <optional>

#include "codec/stream/Headers.h"
#include "codec/stream/SpsRewriter.h"
#include "common/ErrorCodes.h"
#include "fuzz/Fuzzing.h"

namespace {

using namespace codec;
using namespace fuzz;

// The new sizes and crop offsets are six codes of at most 63 bits, and escaping adds a byte to every two.
size_t AmpleRoomFor(ByteSpan input) { return 2 * input.size() + 100; }

struct Size {
    int32_t width, height;
};

int32_t ChooseLength(Choices& choices) { return static_cast<int32_t>(choices.Number(choices.OneIn(8) ? 4 : 2)); }

std::optional<ExactMemory> Rewrite(ByteSpan input, Size size, size_t room) {
    const ExactMemory source(input), output(room);
    int32_t length = -1;
    const RewriteResult result = RewriteSpsPictureSize(source.data(), int32_t(source.size()), output.data(),
                                                       int32_t(room), &length, size.width, size.height);
    if (result == RewriteResult::Ok) return ExactMemory(output.span().first(length));
    Require(length == 0 && std::ranges::count(output.span(), 0) == ptrdiff_t(room), "a failure writes nothing");
    return std::nullopt;
}

std::optional<SequenceParameterSetInfo> Parse(ByteSpan stream) {
    size_t offset = 0;
    SequenceParameterSetInfo sps;
    if (ParseSequenceParameterSet(FindNextNalUnit(stream, offset).value(), sps) != kSuccessful) return std::nullopt;
    return sps;
}

// Sizes that every kind of set can state exactly, and that the decoder takes.
bool IsOrdinary(Size size) {
    return size.width % 2 == 0 && size.height % 4 == 0 && size.width <= 1920 && size.height <= 1080;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t length) {
    Choices choices({data, length});
    const Size size{ChooseLength(choices), ChooseLength(choices)};
    const size_t shortage = choices.Below(3);
    const ByteSpan input = choices.Rest();

    const std::optional<ExactMemory> output = Rewrite(input, size, AmpleRoomFor(input));
    if (!output) return 0;
    Require(Rewrite(input, size, output->size() - shortage).has_value() == (shortage == 0),
            "the room needed is the length written");

    const std::optional<ExactMemory> again = Rewrite(output->span(), size, output->size());
    Require(again && std::ranges::equal(again->span(), output->span()), "a second rewrite changes nothing");

    const std::optional<SequenceParameterSetInfo> old = Parse(input);
    if (!IsOrdinary(size) || !old || decoder::CheckDecodable(*old) != kSuccessful) return 0;
    const std::optional<SequenceParameterSetInfo> sps = Parse(output->span());
    Require(sps && CroppedWidth(*sps) == size.width && CroppedHeight(*sps) == size.height,
            "the decoder reads the new size");
    return 0;
}
