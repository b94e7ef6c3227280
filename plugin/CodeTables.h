// Small constant tables between the host's codes and the codec's.
#pragma once

#include <cstdint>
#include <utility>

#include "interfaces/Results.h"
#include "interfaces/Vocabulary.h"

namespace plugin {

// What an open operation of the implementation answers when it runs out of memory: its one positive code.
inline constexpr int kOpenOutOfMemory = 2;

// The host's result for a code of the implementation. Only success translates to success.
CMResult TranslateError(int code);

// A code's position is its index into tables that are kept per profile and level.
inline constexpr DF_Profile_t ProfileIndexTable[] = {DF_Profile_t::Main, DF_Profile_t::Baseline, DF_Profile_t::High,
                                                     DF_Profile_t{1024}, DF_Profile_t{2048}};
inline constexpr DF_Level_t LevelIndexTable[] = {DF_Level_t::Level2, DF_Level_t::Level3, DF_Level_t::Level3_1,
                                                 DF_Level_t{8192},   DF_Level_t::Level4, DF_Level_t{32768}};

// The host's audio rate flags, and their samples per second.
inline constexpr std::pair<uint32_t, uint32_t> AudioSampleRateTable[] = {
    {0, 0},      {1, 8000},   {2, 11025},  {4, 16000},   {8, 22050},
    {16, 24000}, {32, 32000}, {64, 44100}, {128, 48000}, {256, 96000}};

}  // namespace plugin
