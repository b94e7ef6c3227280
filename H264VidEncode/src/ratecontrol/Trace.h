// Rate control narrates its decisions through ratectrl_trace. The texts go nowhere and cost nothing: the arguments are
// checked by the compiler but never evaluated. Point the macro at a printf to listen in.
#pragma once

namespace encoder {

template <typename... Values>
int DiscardTrace(const char* format, const Values&... values);

}  // namespace encoder

#define ratectrl_trace(...) static_cast<void>(noexcept(::encoder::DiscardTrace(__VA_ARGS__)))
