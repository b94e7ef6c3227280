// MD5, from whichever library the system offers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Md5 {
public:
    Md5();
    ~Md5();

    void Add(std::span<const uint8_t> bytes);

    // In lower-case hexadecimal. Nothing can be added afterwards.
    std::string Finish() {
        std::string text;
        for (uint8_t byte : Digest())
            for (int digit : {byte >> 4, byte & 15}) text += "0123456789abcdef"[digit];
        return text;
    }

private:
    struct Context;

    std::array<uint8_t, 16> Digest();

    std::unique_ptr<Context> context_;
};
