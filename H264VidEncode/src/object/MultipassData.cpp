/*
 * Steps through a store of per-picture records for one encoding pass, opening the store at once
 * for reading but only at the first record for writing, and closing it at most once per opening.
 */
#include "H264VidEncode/src/object/MultipassData.h"

#include <utility>

#include "common/ErrorCodes.h"

namespace encoder {

int CMultipassDataAccessor::Prepare(MultipassAccess access) {
    next_record_ = 0;
    return access == MultipassAccess::Read ? Open(access) : kSuccessful;
}

int CMultipassDataAccessor::Write(int number, std::span<const uint8_t> record) {
    // A failed opening leaves opened_ false, so the next record tries again.
    if (!opened_)
        if (const int error = Open(MultipassAccess::Write)) return error;
    return store_->Write(number, record);
}

void CMultipassDataAccessor::Read(void* accessor, int32_t* size, uint8_t* buffer) {
    auto& self = *static_cast<CMultipassDataAccessor*>(accessor);
    const int result = self.store_ ? self.store_->Read(self.next_record_, *size, buffer) : kErrorNoSecondPassStatsFile;
    // A record that may still come gives size 0, any other failure -1. Neither moves next_record_,
    // so the next call asks for the same record.
    if (result < 0)
        *size = result == kErrorInputFrameNotAvailable ? 0 : -1;
    else
        ++self.next_record_;
}

int CMultipassDataAccessor::Close() {
    if (!store_) return kErrorNoSecondPassStatsFile;
    // The flag is cleared before the store closes, so the destructor does not close it again after
    // an explicit Close.
    return std::exchange(opened_, false) ? store_->Close() : kSuccessful;
}

int CMultipassDataAccessor::Open(MultipassAccess access) {
    if (!store_) return kErrorNoSecondPassStatsFile;
    const int result = store_->Open(access);
    opened_ = result >= 0;
    return opened_ ? kSuccessful : result;
}

}  // namespace encoder
