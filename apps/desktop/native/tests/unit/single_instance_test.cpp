// The claim on a data folder: a second claim while the first holds it is refused and asks the
// holder for its window; a released claim can be taken again.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/app/single_instance.hpp"
#include "test_support.hpp"

namespace oskra {
namespace {

TEST(SingleInstance, ASecondClaimAsksTheFirstForItsWindow) {
    test::TempDir tmp;
    const auto data = tmp / "data";
    const InstanceClaim first = claim_instance(data);
    ASSERT_TRUE(first.ours);
    ASSERT_GE(first.listen_fd, 0);
    EXPECT_FALSE(take_show_request(first.listen_fd)) << "nobody has asked yet";
    struct stat st {};
    ASSERT_EQ(::stat((data / "oskra.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const InstanceClaim second = claim_instance(data);
    EXPECT_FALSE(second.ours);
    EXPECT_TRUE(second.asked);
    EXPECT_TRUE(take_show_request(first.listen_fd));
    EXPECT_FALSE(take_show_request(first.listen_fd));

    // A relaunch lets the folder go; the new process claims it, with a fresh socket.
    release_instance();
    const InstanceClaim next = claim_instance(data);
    EXPECT_TRUE(next.ours);
    EXPECT_GE(next.listen_fd, 0);
    release_instance();
}

}  // namespace
}  // namespace oskra
