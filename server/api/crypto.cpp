// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/api/crypto.h"

#include <sodium.h>

#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <vector>

namespace nfserver {
namespace {

// Needed before libsodium is used. Threads that arrive together wait for the first, and if it
// throws, the next call tries again. A result of 1 means already started and is no failure.
void EnsureSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  });
}

// sodium_bin2hex also writes a closing zero, hence the extra character that is then removed: 20
// bytes need 41 and leave 40.
std::string Hex(const unsigned char* data, std::size_t n) {
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, n);
  out.pop_back();
  return out;
}

// A token's digest as hex in a buffer of its own, for the checks made on every request.
struct HexDigest {
  char text[2 * crypto_generichash_BYTES + 1];
  // Leaves out the closing zero. The view points into this object and must not outlive it.
  std::string_view View() const { return {text, sizeof text - 1}; }
};

// Must give the same text as Digest without a key, because it is compared with digests that
// TokenDigest made.
HexDigest DigestOnStack(std::string_view token) {
  EnsureSodium();
  unsigned char out[crypto_generichash_BYTES];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  HexDigest hex;
  sodium_bin2hex(hex.text, sizeof hex.text, out, sizeof out);
  return hex;
}

std::string Digest(std::string_view text, std::string_view key = {}) {
  EnsureSodium();
  unsigned char out[crypto_generichash_BYTES];
  crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
  return Hex(out, sizeof out);
}

}  // namespace

std::string RandomToken() {
  EnsureSodium();
  unsigned char bytes[20];
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

int RandomBelow(int n) {
  // A negative n would turn into a huge unsigned bound in the cast: -1 becomes 4294967295.
  if (n < 1) return 0;
  EnsureSodium();
  return static_cast<int>(randombytes_uniform(static_cast<std::uint32_t>(n)));
}

std::string TokenDigest(std::string_view token) {
  return Digest(token);
}

// The digests always have the same length, so the comparison stays inside both. Two empty texts
// count as equal.
bool SameSecret(std::string_view a, std::string_view b) {
  const auto da = Digest(a);
  const auto db = Digest(b);
  return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

bool SameDigest(std::string_view a, std::string_view b) {
  // The lengths are compared first because sodium_memcmp reads a.size() bytes from both sides.
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool TokenMatches(std::string_view token, std::string_view digest) {
  if (token.empty() || digest.empty()) return false;
  const auto d = DigestOnStack(token);
  return SameDigest(d.View(), digest);
}

bool TokenMatchesOneOf(std::string_view token, const std::vector<std::string>& digests) {
  if (token.empty()) return false;
  const auto d = DigestOnStack(token);
  // The comparison stands to the left of || on purpose: with ok first, the ones after a match
  // would be skipped.
  bool ok = false;
  // Every digest is compared, so the time does not tell which one matched.
  for (const auto& digest : digests) ok = SameDigest(d.View(), digest) || ok;
  return ok;
}

namespace {

// Each argon2id run takes 64 MiB: a few at a time keep a burst of sign-ins from exhausting memory.
std::counting_semaphore<4>& HashSlots() {
  // One set of slots serves both hashing and verifying; a fifth caller waits until one is
  // released.
  static std::counting_semaphore<4> slots(4);
  return slots;
}

// The destructor gives the slot back on every way out, early returns included. A copy would
// release it twice and let more than four run, so copying is ruled out.
struct HashSlot {
  HashSlot() { HashSlots().acquire(); }
  ~HashSlot() { HashSlots().release(); }
  HashSlot(const HashSlot&) = delete;
  HashSlot& operator=(const HashSlot&) = delete;
};

}  // namespace

std::string HashPassword(std::string_view password) {
  EnsureSodium();
  const HashSlot slot;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return "";
  return out;
}

bool VerifyPassword(std::string_view stored, std::string_view password) {
  EnsureSodium();
  // Text that cannot be a stored hash is refused before it takes a slot.
  if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
  // libsodium expects a closing zero, which a string_view does not promise.
  const std::string z(stored);
  const HashSlot slot;
  return crypto_pwhash_str_verify(z.c_str(), password.data(), password.size()) == 0;
}

void BurnPasswordTime(std::string_view password) {
  static const std::string dummy = HashPassword("not a password of anyone");
  (void)VerifyPassword(dummy, password);
}

std::string KeyedDigest(std::string_view key, std::string_view message) {
  // The key is first brought to the digest's key size.
  const auto k = Digest(key);
  // The key's digest is 64 hex digits, of which the first 32 serve as the key, so a key of any
  // length fits.
  return Digest(message, std::string_view(k).substr(0, crypto_generichash_KEYBYTES));
}

std::string ToBase64(std::string_view bytes) {
  EnsureSodium();
  const auto variant = sodium_base64_VARIANT_ORIGINAL;
  // The length from libsodium includes the closing zero: 3 bytes need 5 characters, and 4 remain.
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.pop_back();
  return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
  EnsureSodium();
  // Always large enough and never empty: 8 characters decode to at most 6 bytes and get room for
  // 9.
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  // No characters to ignore and no end pointer are passed, so a line break, a space or anything
  // left over makes the whole text fail.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out.data()), len);
}

}  // namespace nfserver
