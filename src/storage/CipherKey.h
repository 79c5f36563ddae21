#pragma once

// The bank's key, derived here rather than by SQLCipher.
//
// SQLCipher turns a passphrase into the page key with PBKDF2-HMAC-SHA1 over the salt in the file's first 16 bytes.
// Its own derivation goes through OpenSSL's generic interface, which costs several times what the hashing itself
// does: with 64,000 rounds that is the longest step of opening the bank. The same derivation written over the bare
// SHA-1 block function, with the key's two blocks derived side by side, gives the same key in about a sixth of the
// time, and SQLCipher takes it as a raw key.

#include <QByteArray>
#include <QList>
#include <QString>

struct sqlite3;
typedef struct SHAstate_st SHA_CTX; // OpenSSL's SHA-1 state, as <openssl/sha.h> names it

namespace storage::detail {

// PBKDF2 (RFC 8018) with HMAC-SHA1: `length` bytes into `out`. Its rounds use the processor's SHA instructions
// where it has them.
void pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations, unsigned char* out,
                    int length);

// HMAC-SHA1's inner and outer hash states after their padded key block (a key longer than the block is hashed
// first): each message is hashed from a copy of them.
void hmacSha1KeyStates(const unsigned char* key, int keySize, SHA_CTX& inner, SHA_CTX& outer);

// Whether pbkdf2HmacSha1 may use the SHA instructions (on by default): tests check the other way too.
void setShaInstructionsAllowed(bool allowed);

// SQLCipher's raw-key text, "x'" and 64 hex digits and "'", for the key its defaults derive from `passphrase`
// with `salt` (64,000 rounds, 32 bytes).
QByteArray rawKeyText(const QByteArray& passphrase, const QByteArray& salt);

// Starts deriving rawKeyText(passphrase, salt) on a worker thread; the rawKeyText() call with the same two then
// takes that key, waiting for it if needed. Only the key is made: nothing is opened or written. Any thread.
void deriveAhead(const QByteArray& passphrase, const QByteArray& salt);
// How many keys derived ahead no rawKeyText() has taken yet.
int keysAhead();

// The first 16 bytes of the file at `path` (the salt of an encrypted bank), or empty when they cannot be read.
QByteArray fileSalt(const QString& path);

// The salts to key a handle on the bank at `path` with, in the order to try them: the file's own (the key derived
// here), then none (the passphrase, so that SQLCipher itself decides, and names, what is wrong with a file the
// derived key does not read). Only the passphrase's when there is no password or no salt to read.
QList<QByteArray> keyingSalts(const QString& path, const QString& password);

// Keys `db` with `password`: with the key derived here when `salt` holds 16 bytes, else with the passphrase
// itself. A wrong derived key shows, as a wrong passphrase does, only at the first read. A handle keyed with a
// derived key must give any bank it attaches its own key: that bank has its own salt.
bool applyKey(sqlite3* db, const QString& password, const QByteArray& salt);

} // namespace storage::detail
