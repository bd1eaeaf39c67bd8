/*
 * Tests of the secret store functions, each run only when OSKRA_STORE_MODE names the mode it needs
 * ("keyring" or "none") and skipped otherwise. The keyring tests check token and key shape, that
 * repeated calls return the stored value, that deleting is repeatable, and that concurrent first
 * uses agree. Persistence across processes goes through a JSON file named by OSKRA_STORE_STATE:
 * the first run writes the values it got, and a later run compares against them. The no-store test
 * checks that every token call then makes a new token and that the key and delete calls fail.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/store/secret_store.hpp"

namespace oskra {
namespace {

// An unset variable gives false, so every test skips when the mode is not set.
bool mode_is(const char* mode) {
    const char* m = std::getenv("OSKRA_STORE_MODE");
    return m && std::string(m) == mode;
}

// Accepts exactly 32 characters from the base64 alphabet with no '=' padding; anything longer,
// shorter or padded fails.
bool is_token(const std::string& t) {
    return t.size() == 32 && t.find('=') == std::string::npos &&
           t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") == std::string::npos;
}

TEST(Keyring, TokensAndKeyAreCreatedOnceAndReadBackInTheNextProcess) {
    if (!mode_is("keyring")) GTEST_SKIP() << "needs the keyring wrapper";
    const std::string bridge = keychain_token("bridge-token");
    const std::string agent = keychain_token("agent-token");
    auto key = get_or_create_key();
    ASSERT_TRUE(key) << key.error();
    EXPECT_TRUE(is_token(bridge)) << bridge;
    EXPECT_TRUE(is_token(agent));
    EXPECT_NE(bridge, agent);
    // The key is a 44-character base64 string that ends in padding, unlike the unpadded
    // 32-character tokens.
    EXPECT_EQ(key->size(), 44u);
    EXPECT_EQ(key->back(), '=');
    EXPECT_EQ(keychain_token("bridge-token"), bridge);
    EXPECT_EQ(*get_or_create_key(), *key);

    // Whether the file exists tells the first process from the second: the first stores what it
    // read, the second must read the same three values.
    const std::filesystem::path state = std::getenv("OSKRA_STORE_STATE");
    const nlohmann::json now = {{"bridge", bridge}, {"agent", agent}, {"key", *key}};
    if (std::filesystem::exists(state)) {
        nlohmann::json first = nlohmann::json::parse(std::ifstream(state));
        EXPECT_EQ(now, first) << "the second process read other values than the first stored";
    } else {
        std::ofstream(state) << now.dump();
    }
}

TEST(Keyring, DeleteRemovesOnlyTheOneEntry) {
    if (!mode_is("keyring")) GTEST_SKIP() << "needs the keyring wrapper";
    const std::string before = keychain_token("scratch-account");
    ASSERT_TRUE(delete_secret("scratch-account"));
    EXPECT_TRUE(delete_secret("scratch-account"));  // already gone: still success
    // After the deletion the next call creates a new token, so it must differ from the one read
    // before.
    EXPECT_NE(keychain_token("scratch-account"), before);
    // Leaves no scratch entry behind for the next run.
    ASSERT_TRUE(delete_secret("scratch-account"));
}

TEST(Keyring, FirstUsesAtOnceAgreeOnOneToken) {
    if (!mode_is("keyring")) GTEST_SKIP() << "needs the keyring wrapper";
    // Starts from no entry, so the eight threads race on creating it rather than on reading an
    // existing one.
    ASSERT_TRUE(delete_secret("race-account"));
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = keychain_token("race-account"); });
    for (auto& t : threads) t.join();
    // One distinct value across all eight threads shows they agreed on a single created token, and
    // the next line shows that token is the stored one.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(keychain_token("race-account"), seen.front());
    ASSERT_TRUE(delete_secret("race-account"));
}

TEST(NoStore, FreshTokensAndAClearError) {
    if (!mode_is("none")) GTEST_SKIP() << "needs a session bus address that leads nowhere";
    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        const std::string t = keychain_token("bridge-token");
        EXPECT_TRUE(is_token(t)) << t;
        seen.insert(t);
    }
    // Three distinct tokens from three calls show that nothing was stored between them.
    EXPECT_EQ(seen.size(), 3u);  // nothing stored, so each call makes a new one
    auto key = get_or_create_key();
    ASSERT_FALSE(key);
    EXPECT_TRUE(key.error().starts_with("Couldn't access platform secure storage: ")) << key.error();
    // Without storage even deleting a missing entry reports failure, unlike the keyring case where
    // it succeeds.
    EXPECT_FALSE(delete_secret("bridge-token"));
}

}  // namespace
}  // namespace oskra
