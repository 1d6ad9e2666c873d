// SPDX-License-Identifier: GPL-3.0-or-later
// The names players go by online. The server keeps a typed name cleaned down to Latin and Russian
// letters, digits, spaces, '-' and '_', cut to a limit of characters and trimmed of spaces; a name
// in which no letter or digit is left is no name at all and is refused. The game applies the same
// rule before it sends a name, so that it can tell the player rather than the server refusing it.
#pragma once

#include <cstddef>
#include <string>

namespace nf {

// The longest name an account keeps, in characters.
constexpr std::size_t kOnlineNameLimit = 24;

// The characters of `text` that a name keeps, at most `limit` of them, trimmed of spaces at both
// ends. "" when `text` is not valid UTF-8 (or holds a NUL).
std::string OnlineNameCharacters(const std::string& text, std::size_t limit = kOnlineNameLimit);

// The name an account takes from `typed`: its kept characters, or "" when no letter or digit is
// among them.
std::string OnlineName(const std::string& typed, std::size_t limit = kOnlineNameLimit);

}  // namespace nf
