/*
 * Chooses among four line resamplers: the quality selects a pair of classes, and UsesPlain()
 * selects the plain or the vector one of that pair. A failed allocation yields a null pointer, not
 * an exception.
 */
#include <new>

#include "conversion/resample/DraftPolyLine.h"
#include "conversion/resample/QualityPolyLine.h"

namespace conversion {
namespace {

template <class Plain, class Vector>
std::unique_ptr<CResampler> Create(const FormatterFactory& factory) {
    return std::unique_ptr<CResampler>(factory.UsesPlain() ? new (std::nothrow) Plain : new (std::nothrow) Vector);
}

}  // namespace

std::unique_ptr<CResampler> CreateResampler(const FormatterFactory& factory, ResamplerQuality quality) {
    if (quality == ResamplerQuality::Quality) return Create<CBaseQualityPolyLine, COptQualityPolyLine>(factory);
    return Create<CBaseDraftPolyLine, COptiDraftPolyLine>(factory);
}

}  // namespace conversion
