#pragma once

#include <span>
#include <string_view>

namespace marrowby {

// The ISO 4217 currency codes this build knows, three upper-case ASCII letters each, in
// ascending order. Built into the program so every layer can use it without resources.
std::span<const std::string_view> iso4217Codes();

} // namespace marrowby
