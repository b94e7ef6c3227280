/*
 * Implements Md5 with the MD5Init, MD5Update and MD5Final functions of the system's md5.h.
 */
#include <md5.h>

#include "tests/conformance/Md5.h"

// Inheriting lets a Context pointer pass as an MD5_CTX pointer, while Md5.h needs only the forward
// declaration.
struct Md5::Context : MD5_CTX {};

Md5::Md5() : context_(std::make_unique<Context>()) { MD5Init(context_.get()); }

Md5::~Md5() = default;

void Md5::Add(std::span<const uint8_t> bytes) { MD5Update(context_.get(), bytes.data(), bytes.size()); }

std::array<uint8_t, 16> Md5::Digest() {
    std::array<uint8_t, 16> digest{};
    MD5Final(digest.data(), context_.get());
    return digest;
}
