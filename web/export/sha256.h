// SHA-256, for the Content-Security-Policy hashes of the pages' inline script and style.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace web {

std::array<uint8_t, 32> sha256(std::string_view bytes);

// The policy's source expression that allows exactly this inline text: 'sha256-BASE64'.
std::string contentHash(std::string_view text);

std::string base64(std::span<const uint8_t> bytes);

}  // namespace web
