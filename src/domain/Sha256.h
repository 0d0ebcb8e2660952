#pragma once

#include <array>
#include <string_view>

namespace marrowby {

// The SHA-256 digest of `bytes`. Uses the processor's SHA instructions where it has them (day
// revisions hash megabytes of text over a year, several times faster that way) and Qt's own
// implementation elsewhere; both give the same digest.
std::array<unsigned char, 32> sha256(std::string_view bytes);

// Whether `sha256` runs on the processor's SHA instructions here.
bool sha256UsesProcessorInstructions();

// Qt's implementation alone, to compare the two.
std::array<unsigned char, 32> sha256WithoutProcessorInstructions(std::string_view bytes);

} // namespace marrowby
