// One libFuzzer target; KYPSNOW_FUZZ_RUN names which of fuzz_inputs.h's
// runs it is.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = fuzz::KYPSNOW_FUZZ_RUN({data, size});
  if (!failure.empty()) {
    std::fprintf(stderr, "kypsnow fuzz: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
