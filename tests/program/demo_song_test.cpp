// The committed demo song is exactly what the fixture builder makes.
#include <gtest/gtest.h>

#include "song_builder/rcp_builder.h"

TEST(DemoSong, CommittedFileMatchesTheBuilder) {
    Bytes committed = read_file(std::string(VORN_SOURCE_DIR) + "/examples/DEMO.RCP");
    EXPECT_TRUE(committed == demo_song())
        << "examples/DEMO.RCP is stale: rebuild it with make_demo examples/DEMO.RCP";
}
