// Where a first pass leaves its record of each picture, and a second pass finds it.
#pragma once

#include <cstdint>
#include <span>

namespace encoder {

inline constexpr int32_t kMaxMultipassRecord = 1024;  // bytes

enum class MultipassAccess { Read, Write };

// A store of one record per picture, numbered in display order. Each operation returns 0 or an error code.
class CH264VidEncodeMultipassDataIf {
public:
    virtual int Open(MultipassAccess access) = 0;
    virtual int Write(int number, std::span<const uint8_t> record) = 0;
    // `buffer` has room for kMaxMultipassRecord bytes. A `size` of -1 ends the data; kErrorInputFrameNotAvailable says
    // that the record may still come.
    virtual int Read(int number, int32_t& size, uint8_t* buffer) = 0;
    virtual int Close() = 0;

protected:
    ~CH264VidEncodeMultipassDataIf() = default;
};

// One pass's use of a store, which it opens and closes. Without a store, operations give kErrorNoSecondPassStatsFile.
class CMultipassDataAccessor {
public:
    explicit CMultipassDataAccessor(CH264VidEncodeMultipassDataIf* store) : store_(store) {}
    CMultipassDataAccessor(const CMultipassDataAccessor&) = delete;
    CMultipassDataAccessor& operator=(const CMultipassDataAccessor&) = delete;
    ~CMultipassDataAccessor() { Close(); }

    // A reader opens the store now. A writer waits for its first record, so that a run which fails early does not wipe
    // the store.
    int Prepare(MultipassAccess access);

    int Write(int number, std::span<const uint8_t> record);

    // A FirstPassRead over `accessor`: delivers the records in turn, and nothing while the next one is still to come.
    static void Read(void* accessor, int32_t* size, uint8_t* buffer);

    int Close();

private:
    int Open(MultipassAccess access);

    CH264VidEncodeMultipassDataIf* store_;
    bool opened_ = false;
    int next_record_ = 0;
};

}  // namespace encoder
