/*
 * Implements Md5 with the Windows CNG functions, turning each failed call into an exception.
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>

#include <stdexcept>

#include "tests/conformance/Md5.h"

namespace {

void Check(NTSTATUS status) {
    if (!BCRYPT_SUCCESS(status)) throw std::runtime_error("the system cannot compute MD5");
}

}  // namespace

struct Md5::Context {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    // The hash goes before the provider it was created from. Either handle is null if the
    // constructor stopped early.
    ~Context() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

// context_ is complete before the first check, so if one throws, its destructor still releases
// what was opened.
Md5::Md5() : context_(std::make_unique<Context>()) {
    Check(BCryptOpenAlgorithmProvider(&context_->algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0));
    Check(BCryptCreateHash(context_->algorithm, &context_->hash, nullptr, 0, nullptr, 0, 0));
}

Md5::~Md5() = default;

void Md5::Add(std::span<const uint8_t> bytes) {
    // The function takes a non-const pointer but only reads the data.
    Check(BCryptHashData(context_->hash, const_cast<uint8_t*>(bytes.data()), static_cast<ULONG>(bytes.size()), 0));
}

std::array<uint8_t, 16> Md5::Digest() {
    std::array<uint8_t, 16> digest{};
    Check(BCryptFinishHash(context_->hash, digest.data(), digest.size(), 0));
    return digest;
}
