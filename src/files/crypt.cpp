#include "files/crypt.h"

#include <cstdint>
#include <cstring>

#include "base/message.h"
#include "base/strings.h"
#include "files/fileio.h"
#include "prompt/prompt.h"
#include "text/records.h"

namespace norvik {

namespace {

// These fix the format of enciphered files: never change them.
constexpr int KEY_BITS = 29;     // kept width of the key register
constexpr int FOLD_BITS = 2;     // bits above it folded back into the low end
constexpr int SALT_LIMIT = 1013;

int32_t key_register = CRYPT_RESET;
int salt = CRYPT_RESET;

int32_t reduce(int32_t key) {
    uint32_t k = (uint32_t)key;
    uint32_t kept = k & ((1u << KEY_BITS) - 1);
    uint32_t folded = (k >> KEY_BITS) & ((1u << FOLD_BITS) - 1);
    return (int32_t)(kept ^ folded);
}

}  // namespace

int mod95(int n) {
    int r = n % 95;
    return r < 0 ? r + 95 : r;
}

void crypt(char *bptr, int len) {
    if (bptr == nullptr) {
        key_register = len;
        salt = len;
        return;
    }
    for (int i = 0; i < len; ++i) {
        int c = (signed char)bptr[i];
        if (c < 32 || c > 126) continue;
        key_register = reduce(key_register);
        int cc = mod95((key_register % 95) - (c - 32)) + 32;
        if (++salt > SALT_LIMIT) salt = 0;
        uint32_t next = (uint32_t)key_register + (uint32_t)key_register +
                        (uint32_t)(c ^ cc) + (uint32_t)salt;
        key_register = (int32_t)next;
        bptr[i] = (char)cc;
    }
}

void encipher_key(char *key) {
    crypt(nullptr, CRYPT_RESET);
    crypt(key, (int)std::strlen(key));
}

int setekey(int, int) {
    char key[NSTRING];
    int odisinp = disinp;
    disinp = FALSE;
    int status = mlreply("Encryption String: ", key, NSTRING - 1);
    disinp = odisinp;
    if (status != TRUE) return status;
    encipher_key(key);
    bytecopy(curbp->b_key, key, NSTRING - 1);
    mlwrite(" ");
    return TRUE;
}

int resetkeu() {
    cryptflag = FALSE;
    if (!(curbp->b_mode & MODE_CRYPT)) return TRUE;
    if (curbp->b_key[0] == '\0') {
        int status = setekey(FALSE, 0);
        if (status != TRUE) return status;
    }
    cryptflag = TRUE;
    int len = (int)std::strlen(curbp->b_key);
    // Deciphering the stored key gives the user's key and leaves the state
    // where enciphering it left it; doing it again restores the stored form.
    crypt(nullptr, CRYPT_RESET);
    crypt(curbp->b_key, len);
    crypt(nullptr, CRYPT_RESET);
    crypt(curbp->b_key, len);
    return TRUE;
}

}  // namespace norvik
