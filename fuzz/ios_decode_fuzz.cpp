/*
 * Fuzzes iOS text decoding, aborting when one-pass and in-parts results differ.
 */
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pellomar::fuzz::decodeForFuzzing(pellomar::LogPlatform::iOS, data, size);
}
