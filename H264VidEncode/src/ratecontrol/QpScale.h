// Conversions between differences of QP and the 8.8 factors that they stand for.
//
// The quantiser step doubles every 6 QPs ("qscale"). The size of a predicted picture halves about every 4, and the
// scale that doubles every 12 gives the half-strength corrections.
#pragma once

#include <array>

#include "H264VidEncode/src/ratecontrol/FixedPoint.h"

namespace encoder {

// 2 ^ (d / steps per doubling) for d from -kReach to kReach, rounded down.
class ScaleTable {
public:
    static constexpr int kReach = 51;

    // With `halvings_fall_short`, the entries that would be exactly 1/2, 1/4, ... are one less.
    constexpr explicit ScaleTable(int steps_per_doubling, bool halvings_fall_short = false) {
        for (int d = -kReach; d <= kReach; ++d) {
            const bool falls_short = halvings_fall_short && d < 0 && d % steps_per_doubling == 0;
            entries_[d + kReach] = static_cast<Fixed>(kOne * Exp2(d, steps_per_doubling)) - falls_short;
        }
    }

    constexpr Fixed Scale(int d) const { return entries_[std::clamp(d, -kReach, kReach) + kReach]; }

    // The d of the nearest entry, except that everything above the last entry but one gives kReach.
    constexpr int Steps(int64_t scale) const {
        int d = 0;
        int entry = 0;  // follows d, but stops at the ends of the table
        for (const int step : {26, 16, 8, 4, 2, 1}) {
            if (scale == Scale(entry)) return std::clamp(d, -kReach, kReach);
            const int move = scale < Scale(entry) ? -step : step;
            d += move;
            entry = std::clamp(entry + move, -kReach, kReach);
        }
        const int down = scale <= Scale(entry) ? 1 : 0;
        const bool upper_is_nearer = Scale(entry - down + 1) - scale <= scale - Scale(entry - down);
        return std::clamp(d - down + upper_is_nearer, -kReach, kReach);
    }

private:
    // 2 ^ (numerator / denominator), exact for whole exponents.
    static constexpr double Exp2(int numerator, int denominator) {
        constexpr double kLn2 = 0.6931471805599453;
        double whole = 1;
        for (; numerator < 0; numerator += denominator) whole /= 2;
        for (; numerator >= denominator; numerator -= denominator) whole *= 2;
        double fraction = 1;
        for (int term = 20; term > 0; --term) fraction = 1 + fraction * kLn2 * numerator / denominator / term;
        return whole * fraction;
    }

    std::array<Fixed, 2 * kReach + 1> entries_{};
};

inline constexpr ScaleTable kScale4(4);
inline constexpr ScaleTable kQscale(6, true);
inline constexpr ScaleTable kScale12(12);

constexpr Fixed qp_to_scale4(int d) { return kScale4.Scale(d); }
constexpr Fixed qp_to_scale(int d) { return kQscale.Scale(d); }
constexpr Fixed qp_to_scale12(int d) { return kScale12.Scale(d); }

constexpr int scale4_to_qp(int64_t scale) { return kScale4.Steps(scale); }
constexpr int scale_to_qp(int64_t scale) { return kQscale.Steps(scale); }
constexpr int scale12_to_qp(int64_t scale) { return kScale12.Steps(scale); }

// 6 log2(value) + 0.75, rounded down, with the logarithm taken in quarter steps.
constexpr int log2_to_qp(int32_t value) {
    const int whole = value >= 2 ? static_cast<int>(std::bit_width(static_cast<uint32_t>(value))) - 1 : 0;
    const int mantissa = value >> std::max(whole - kFractionBits, 0);
    int quarters = 4 * whole;
    for (int quarter = 1; quarter < 4; ++quarter) quarters += mantissa > qp_to_scale4(quarter);
    return (6 * quarters + 3) / 4;
}

}  // namespace encoder
