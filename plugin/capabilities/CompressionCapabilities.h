// A capability list built straight from an array of formats, for a codec class that needs no hooks to describe them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "common/FormatRecords.h"
#include "plugin/capabilities/CDFCache.h"

namespace plugin {

// Formats are listed by compression id and signal standard, the first of each pair only. A format of the custom signal
// standard is offered in three large rasters instead of its own.
class compression_capabilities {
public:
    using CompInfoHandle = std::shared_ptr<const CompInfo_t>;

    // `factory` and `formats` must outlive the object.
    compression_capabilities(ITQSComponentFactory& factory, std::span<const CompInfo_t> formats, const Guid& codecId,
                             bool canDecode, bool canEncode);
    virtual ~compression_capabilities() = default;

    // A copy of `row` at another size, its second bit rate scaled with the area. Empty for an odd width.
    virtual CompInfoHandle MakeResizedCompInfo(const CompInfo_t& row, uint32_t width, uint32_t height) const;
    virtual std::vector<CompInfoHandle> ListLargeRasterVariants(const CompInfo_t& row) const;
    static std::shared_ptr<CompInfo_t> CopyCompInfo(const CompInfo_t& row);

    // The row that `format` stands for, or an empty handle.
    CompInfoHandle FindCompInfo(CDF& format) const;

    // Builds the list on the first call; otherwise as `ICodec::GetCapabilities`.
    CMResult GetCapabilities(CDF** io);

private:
    Ref<CDF> CreateCDF(const CompInfo_t& row) const;
    bool AddFormat(const CompInfo_t& row);
    bool Build();

    ITQSComponentFactory& factory_;
    std::map<uint64_t, const CompInfo_t*> rows_;
    Guid decoderId_;
    Guid encoderId_;
    CDFCache cache_;
    bool built_ = false;
};

}  // namespace plugin
