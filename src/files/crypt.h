// The cipher of CRYPT-mode buffers: a self-inverse stream substitution
// over the printable codes 32..126; every other byte passes unchanged.
#pragma once

namespace norvik {

// The value a reset gives to the key register and the salt.
constexpr int CRYPT_RESET = 13;

// With a null bptr, reset the state to len (callers pass CRYPT_RESET);
// otherwise encipher (equivalently decipher) len bytes in place.
void crypt(char *bptr, int len);
int mod95(int n);
int setekey(int f, int n);  // "set-encryption-key"
int resetkeu();
// The stored form of a key: the key enciphered with itself from the reset
// state (what "set-encryption-key" and the -k option store).
void encipher_key(char *key);

}  // namespace norvik
