#pragma once

#include "output/output_target.h"

namespace programs {

// The exit codes every program of kypsnow shares:
//   0    done (kExitOk);
//   1    the work failed: a file that cannot be read or written, a missing
//        or broken data file, no display (kypsnow), a broken rule
//        (kypsnow-logo, kypsnow-soak), an inspected data file with problems
//        (kypsnow-datafile), a --png-at retrace never reached
//        (kypsnow-record), or --help or --version that could not be written
//        (kExitFailed);
//   2    a bad command line: an unknown option, a missing or bad value, a
//        stray operand, or outputs that clash (kExitUsage);
//   3    kypsnow-record only: the program waited for a key that the script
//        does not have (kExitKeysExhausted);
//   128+N  stopped by signal N (kypsnow-record; kypsnow exits with 130 or
//        143 after SIGINT or SIGTERM) (kExitSignalBase).
// kypsnow and kypsnow-record pass on the demo's own exit code when it ends.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitKeysExhausted = 3;
inline constexpr int kExitSignalBase = 128;

static_assert(files::kExitOutputRefused == kExitFailed, "an output that cannot be written is a failed run");
static_assert(files::kExitOutputsClash == kExitUsage, "outputs that clash are a bad command line");

}  // namespace programs
