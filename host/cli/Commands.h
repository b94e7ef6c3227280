// The commands of codec-host. Each throws an exception whose text is the one line that the user sees.
#pragma once

#include <cstdint>
#include <string>

#include "host/Plugin.h"

namespace host {

struct Conversion {
    uint32_t formatId = 0;
    std::string pixels = "yuv8";
    std::string input;  // "-" is standard input
    std::string output;
};

void PrintFormats(const Plugin& plugin);
void EncodeFile(const Plugin& plugin, const Conversion& conversion);
void DecodeFile(const Plugin& plugin, const Conversion& conversion);
void RunDemo(const Plugin& plugin);

}  // namespace host
