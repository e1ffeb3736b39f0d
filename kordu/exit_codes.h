// kordu's exit codes: the only statuses a batch file sees.
#pragma once

namespace kordu {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // after a fatal message, or ESC on the usage screen
inline constexpr int kExitUnsupported = 10;

}  // namespace kordu
