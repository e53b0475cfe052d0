// The cipher: self-inverse, printable codes only, state carried across calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/crypt.h"

using namespace norvik;

namespace {

// Runs text through the cipher and checks the result against the input or a second run. The helper
// takes its text by value because crypt() works in place, so the caller's copy survives for
// comparison. Cipher state carries over between calls, so runs meant to match must each start from
// CRYPT_RESET.
std::string run(std::string text) {
    crypt(text.data(), (int)text.size());
    return text;
}

}  // namespace

TEST(Cipher, DecipheringFromTheSameStateRestoresTheText) {
    const std::string clear = "The quick brown fox\tjumps ~ over {the} lazy dog 0123456789";
    crypt(nullptr, CRYPT_RESET);
    std::string secret = run(clear);
    EXPECT_NE(secret, clear);
    ASSERT_EQ(secret.size(), clear.size());
    crypt(nullptr, CRYPT_RESET);
    EXPECT_EQ(run(secret), clear);
}

TEST(Cipher, NonPrintableBytesPassAndKeepTheState) {
    const std::string plain = "abc";
    crypt(nullptr, CRYPT_RESET);
    std::string a = run(plain);

    crypt(nullptr, CRYPT_RESET);
    // The explicit length passes all six bytes without relying on a terminator.
    std::string gap = run(std::string("\t\r\x01\x7f\xe9\xff", 6));
    EXPECT_EQ(gap, std::string("\t\r\x01\x7f\xe9\xff", 6));
    EXPECT_EQ(run(plain), a);  // the bytes above changed nothing
}

TEST(Cipher, ChunkingDoesNotMatter) {
    const std::string text = "line one\nline two and more";
    crypt(nullptr, CRYPT_RESET);
    std::string whole = run(text);
    crypt(nullptr, CRYPT_RESET);
    std::string pieces;
    for (char c : text) pieces += run(std::string(1, c));
    EXPECT_EQ(pieces, whole);
}

TEST(Cipher, PrintableStaysPrintable) {
    std::string all;
    for (int c = 32; c <= 126; ++c) all += (char)c;
    crypt(nullptr, CRYPT_RESET);
    // Three copies put each character through the cipher at three different states.
    for (unsigned char c : run(all + all + all)) {
        EXPECT_GE(c, 32);
        EXPECT_LE(c, 126);
    }
}

TEST(Cipher, StoredKeyIsEncipheredWithItself) {
    char key[32] = "secret";
    encipher_key(key);
    EXPECT_STRNE(key, "secret");
    char again[32] = "secret";
    // No reset comes between the two calls, so the stored form must not depend on earlier use.
    encipher_key(again);
    EXPECT_STREQ(key, again);  // the same stored form every time
    // Negative values wrap into 0..94, and 190 is twice 95.
    EXPECT_EQ(mod95(-1), 94);
    EXPECT_EQ(mod95(190), 0);
}
