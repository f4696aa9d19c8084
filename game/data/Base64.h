#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as the save files use it.
#include <optional>
#include <string>
#include <string_view>

namespace quelt {

std::string Base64Encode(std::string_view bytes);
// Nullopt for anything that is not canonical padded Base64 (wrong length, foreign characters,
// misplaced padding). Surrounding white space is tolerated.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace quelt
