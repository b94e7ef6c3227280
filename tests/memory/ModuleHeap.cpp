/*
 * Replaces the global operator new and delete so that each block carries a header telling whether
 * the module asked for it. The caller's return address decides that, and it drives both the count
 * of live bytes and the countdown to a refusal. Both counters are atomic because the module may
 * allocate on several threads.
 */
#include "tests/memory/ModuleHeap.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

namespace {

// So far above zero that counting down never reaches a refusal, and StopRefusing never sees a
// negative value.
constexpr int64_t kNever = INT64_MAX / 2;
std::atomic<int64_t> liveBytes = 0;
std::atomic<int64_t> untilRefusal = kNever;

// Lies just before each block.
struct Header {
    // What posix_memalign returned and free must get back; the block itself starts later.
    void* allocation;
    // Zero for a block that the module did not ask for, so Release can subtract it without asking
    // again.
    int64_t moduleBytes;
};

bool IsInModule(void* code) {
    Dl_info info;
    return dladdr(code, &info) != 0 && std::string_view(info.dli_fname).ends_with(".qlb");
}

void* Allocate(void* caller, size_t size, std::align_val_t wanted = {}) {
    const bool forModule = IsInModule(caller);
    // Only the module's calls count down. After RefuseAfter(2) they see 2, 1 and 0, and the third
    // is refused. The counter is then negative, so later calls pass.
    if (forModule && untilRefusal-- == 0) return nullptr;

    // One alignment unit is put in front of the block. It is never smaller than the header, so the
    // header fits and the block stays aligned: at 64, the block starts 64 bytes in and its 16-byte
    // header at 48.
    const size_t alignment = std::max(size_t(wanted), sizeof(Header));
    void* allocation;
    if (posix_memalign(&allocation, alignment, alignment + size) != 0) return nullptr;
    auto* block = static_cast<char*>(allocation) + alignment;
    Header* header = reinterpret_cast<Header*>(block) - 1;
    *header = {allocation, forModule ? int64_t(size) : 0};
    liveBytes += header->moduleBytes;
    return block;
}

void* OrThrow(void* block) { return block ? block : throw std::bad_alloc(); }

[[gnu::noinline]] void Release(void* block) {
    if (!block) return;
    const Header* header = static_cast<Header*>(block) - 1;
    liveBytes -= header->moduleBytes;
    std::free(header->allocation);
}

}  // namespace

namespace module_heap {

int64_t LiveBytes() { return liveBytes; }
void RefuseAfter(int64_t count) { untilRefusal = count; }
// Reads and disarms in one step, so no allocation on another thread can slip in between.
bool StopRefusing() { return untilRefusal.exchange(kNever) < 0; }

}  // namespace module_heap

// Every form is replaced, because the sanitizers' runtimes do not route one through another.
#define CALLER __builtin_return_address(0)
// CALLER has to be expanded inside each operator. In a function called from them it would give an
// address in this program and not in the code that used new.
#define REPLACE(New, Delete)                                                                             \
    void* operator New(size_t size) { return OrThrow(Allocate(CALLER, size)); }                          \
    void* operator New(size_t size, std::align_val_t to) { return OrThrow(Allocate(CALLER, size, to)); } \
    void* operator New(size_t size, const std::nothrow_t&) noexcept { return Allocate(CALLER, size); }   \
    void* operator New(size_t size, std::align_val_t to, const std::nothrow_t&) noexcept {               \
        return Allocate(CALLER, size, to);                                                               \
    }                                                                                                    \
    void operator Delete(void* block) noexcept { Release(block); }                                       \
    void operator Delete(void* block, size_t) noexcept { Release(block); }                               \
    void operator Delete(void* block, std::align_val_t) noexcept { Release(block); }                     \
    void operator Delete(void* block, size_t, std::align_val_t) noexcept { Release(block); }             \
    void operator Delete(void* block, const std::nothrow_t&) noexcept { Release(block); }

REPLACE(new, delete)
REPLACE(new[], delete[])
