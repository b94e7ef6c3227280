#include "plugin/capabilities/CompressionCapabilities.h"

#include <algorithm>

#include "plugin/TQSUnknown.h"
#include "plugin/capabilities/FormatAttributes.h"

namespace plugin {
namespace {

using CompInfoHandle = compression_capabilities::CompInfoHandle;

uint64_t RowKey(uint32_t compressionId, DF_SignalStandard_t standard) {
    return (uint64_t{compressionId} << 11) + CodeOf(standard);
}

void NoOpCompInfoDeleter(const CompInfo_t*) {}

uint32_t ScaleBitRate(uint32_t bitRate, uint32_t newArea, uint32_t oldArea) {
    if (oldArea == 0) return 0;
    return static_cast<uint32_t>(std::min<double>(double(bitRate) * newArea / oldArea, UINT32_MAX));
}

}  // namespace

compression_capabilities::compression_capabilities(ITQSComponentFactory& factory, std::span<const CompInfo_t> formats,
                                                   const Guid& codecId, bool canDecode, bool canEncode)
    : factory_(factory), decoderId_(canDecode ? codecId : kNullGuid), encoderId_(canEncode ? codecId : kNullGuid) {
    for (const CompInfo_t& row : formats) rows_.try_emplace(RowKey(row.compressionId, row.signalStandard), &row);
}

std::shared_ptr<CompInfo_t> compression_capabilities::CopyCompInfo(const CompInfo_t& row) {
    return std::make_shared<CompInfo_t>(row);
}

CompInfoHandle compression_capabilities::MakeResizedCompInfo(const CompInfo_t& row, uint32_t width,
                                                             uint32_t height) const {
    if (width % 2 != 0) return nullptr;
    const std::shared_ptr<CompInfo_t> resized = CopyCompInfo(row);
    resized->width = resized->rasterWidth = resized->codedWidth = width;
    resized->height = resized->rasterHeight = resized->codedHeight = height;
    resized->secondBitRate = ScaleBitRate(row.secondBitRate, width * height, row.codedWidth * row.codedHeight);
    return resized;
}

std::vector<CompInfoHandle> compression_capabilities::ListLargeRasterVariants(const CompInfo_t& row) const {
    return {MakeResizedCompInfo(row, 2048, 1080), MakeResizedCompInfo(row, 3840, 2160),
            MakeResizedCompInfo(row, 4096, 2160)};
}

CompInfoHandle compression_capabilities::FindCompInfo(CDF& format) const {
    uint32_t compressionId = 0;
    DF_SignalStandard_t standard{};
    if (Get(format, DFA_CompressionId, compressionId) || Get(format, DFA_SignalStandard, standard)) return nullptr;
    const auto found = rows_.find(RowKey(compressionId, standard));
    if (standard == DF_SignalStandard_t::None || found == rows_.end()) return nullptr;
    if (standard != DF_SignalStandard_t::Custom) return {found->second, NoOpCompInfoDeleter};

    uint32_t width = 0;
    if (Get(format, DFA_CodedWidth, width)) return MakeResizedCompInfo(*found->second, 0, 0);
    return MakeResizedCompInfo(*found->second, width, GetOr(format, DFA_CodedHeight));
}

Ref<CDF> compression_capabilities::CreateCDF(const CompInfo_t& row) const {
    Ref<CDF> format;
    if (Create(factory_, format, kCdfClassId) != kTqsOk) return {};
    const bool written = EditAttributes(Required(format), [&] {
        WriteFormatIdentity(*format, row);
        Set(*format, DFA_MaxFrameSize, row.maxFrameSize);
        WriteFormatDetails(*format, row);
        Set(*format, DFA_PictureStateSize, row.pictureStateSize);
    });
    return written ? format : Ref<CDF>();
}

bool compression_capabilities::AddFormat(const CompInfo_t& row) {
    const Ref<CDF> format = CreateCDF(row);
    return format && AddCapability(cache_, *format, decoderId_, encoderId_) == kTqsOk;
}

bool compression_capabilities::Build() {
    if (decoderId_ == kNullGuid && encoderId_ == kNullGuid) return false;
    return std::all_of(rows_.begin(), rows_.end(), [&](const auto& indexed) {
        const CompInfo_t& row = *indexed.second;
        if (row.signalStandard != DF_SignalStandard_t::Custom) return AddFormat(row);
        const std::vector<CompInfoHandle> variants = ListLargeRasterVariants(row);
        return std::all_of(variants.begin(), variants.end(), [&](const auto& variant) { return AddFormat(*variant); });
    });
}

CMResult compression_capabilities::GetCapabilities(CDF** io) {
    if (!built_) Build();
    built_ = true;
    return NextCapability(cache_, io);
}

}  // namespace plugin
