// The data set's secrets: compiled in scrambled, plain once built.
#include "platform/gamedata.h"

#include <gtest/gtest.h>

#include "build_config.h"

namespace {

TEST(GameData, SecretsComeOutPlain)
{
    prepare_marker_file_name();
    EXPECT_STRNE(marker_file_name, KRESTAL_MARKER_NAME_PLAIN); // stored raised, except the fifth
    EXPECT_EQ(marker_file_name[4], KRESTAL_MARKER_NAME_PLAIN[4]);
    build_secrets();
    EXPECT_STREQ(datafile_password, KRESTAL_DATAFILE_PASSWORD_PLAIN);
    EXPECT_STREQ(marker_file_name, KRESTAL_MARKER_NAME_PLAIN);
}

} // namespace
