// The program as the update tests run it: the same as the real one, except that the updater asks
// the feed, trusts the CA and checks the key that the test names in its environment.
//   OSKRA_TEST_UPDATE_FEED    the feed's address
//   OSKRA_TEST_UPDATE_CA      a CA file to trust instead of the system's
//   OSKRA_TEST_UPDATE_PUBKEY  a minisign public-key file
#include <cstdlib>
#include <string>

#include "base/codec/base64.hpp"
#include "base/fs/read_file.hpp"
#include "shell/run.hpp"
#include "shell/updater_plugin.hpp"

int main() {
    oskra::set_updater_test_overrides([](oskra::UpdaterConfig& config) {
        if (const char* feed = std::getenv("OSKRA_TEST_UPDATE_FEED")) config.endpoint = feed;
        if (const char* ca = std::getenv("OSKRA_TEST_UPDATE_CA")) config.ca_file = ca;
        if (const char* key = std::getenv("OSKRA_TEST_UPDATE_PUBKEY")) {
            const std::string text = oskra::read_file(key).value_or("");
            config.pubkey_base64 =
                oskra::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        }
    });
    oskra::run();
}
