// "set-encryption-key": the key is typed without echo and stored enciphered.
#include <gtest/gtest.h>

#include <cstring>

#include "base/message.h"
#include "fake_terminal.h"
#include "files/crypt.h"
#include "text/records.h"

using namespace norvik;
using norvik_test::fake;

TEST(EncryptionKey, TypedWithoutEchoAndStoredEnciphered) {
    ASSERT_TRUE(norvik_test::start_editor());
    fake().keys({"M-E", "secret", "^M"});
    // Drops the start-up drawing, so the searches below see only what the command itself sends.
    fake().take_output();
    norvik_test::run_editor();
    std::string sent = fake().take_output();
    EXPECT_NE(sent.find("Encryption String: "), std::string::npos);
    EXPECT_EQ(sent.find("secret"), std::string::npos);  // never echoed
    // The expected value comes from the same routine, which works in place, so this check holds
    // for any cipher; the STRNE below rules out one that leaves the key as typed.
    char stored[NSTRING] = "secret";
    encipher_key(stored);
    EXPECT_STREQ(curbp->b_key, stored);
    EXPECT_STRNE(curbp->b_key, "secret");
    norvik_test::stop_editor();
}

TEST(EncryptionKey, AbortKeepsTheOldKey) {
    ASSERT_TRUE(norvik_test::start_editor());
    // Planted directly, not enciphered, so the final comparison is with these exact bytes.
    std::strcpy(curbp->b_key, "old");
    // The abort comes after three typed characters, so a partial answer must not reach b_key
    // either.
    fake().keys({"M-E", "new", "^G"});
    norvik_test::run_editor();
    EXPECT_STREQ(curbp->b_key, "old");
    norvik_test::stop_editor();
}
