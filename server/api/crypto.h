// SPDX-License-Identifier: GPL-3.0-or-later
// Secrets of the server: random tokens, their stored digests, password hashes and comparisons
// that take the same time whatever the input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nfserver {

// A fresh token of 160 random bits as 40 lower-case hex digits.
std::string RandomToken();
// A number from 0 to n - 1, each as likely, that no client can foresee; 0 for n < 1.
int RandomBelow(int n);
// The digest under which a token is stored: the token itself is never kept.
std::string TokenDigest(std::string_view token);
// Compares two secrets in constant time (their digests, so lengths may differ).
bool SameSecret(std::string_view a, std::string_view b);
// Two digests of equal length compared in constant time.
bool SameDigest(std::string_view a, std::string_view b);
// A token checked against a stored digest, in constant time. An empty token never matches.
bool TokenMatches(std::string_view token, std::string_view digest);
// The same against several digests, each of them compared.
bool TokenMatchesOneOf(std::string_view token, const std::vector<std::string>& digests);

// argon2id in libsodium's string form; "" when hashing failed (out of memory).
std::string HashPassword(std::string_view password);
bool VerifyPassword(std::string_view stored, std::string_view password);
// Runs a verification against a fixed hash so that an unknown login costs as much as a known one.
void BurnPasswordTime(std::string_view password);

// A keyed digest (hex) of a message, for anti-forgery tokens.
std::string KeyedDigest(std::string_view key, std::string_view message);

std::string ToBase64(std::string_view bytes);
std::optional<std::string> FromBase64(std::string_view text);

}  // namespace nfserver
