#pragma once

// The bank's pages are enciphered by SQLCipher through a "provider": a table of the cipher, the MAC, the key
// derivation and the random source it uses. Its own provider goes through OpenSSL's generic interface, whose first
// use in a process sets up all of OpenSSL's algorithm tables: several milliseconds on the way to the first window
// that shows the bank's data. The program's provider computes the same things directly (AES-256-CBC with the
// processor's AES instructions, HMAC-SHA1 and PBKDF2 over OpenSSL's SHA-1 block function, the system's random
// source), so a bank enciphered by one is read by the other.

namespace storage::detail {

// Puts the program's provider in place, where this processor has the AES instructions and the SQLCipher in use
// has the provider table this code was written for, for every handle keyed after it; otherwise SQLCipher keeps
// its own. Called before each keying (SQLCipher drops the provider when its last handle closes). Any thread.
// Returns whether the program's provider is in place.
bool usePageCipher();

// Whether the program's provider is used at all; switched off, SQLCipher's own is put back. For tests that check
// that the two read each other's banks.
void setPageCipherEnabled(bool enabled);

// The provider's pieces, for tests against OpenSSL.
// AES-256-CBC of `size` bytes (a multiple of 16) without padding; false when the size is not a multiple of 16 or
// the processor lacks the instructions.
bool aes256Cbc(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in, int size,
               unsigned char* out);
// HMAC-SHA1 of `a` followed by `b`: 20 bytes into `out`.
void hmacSha1(const unsigned char* key, int keySize, const unsigned char* a, int aSize, const unsigned char* b,
              int bSize, unsigned char* out);

} // namespace storage::detail
