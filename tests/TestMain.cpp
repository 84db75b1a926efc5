#include <gtest/gtest.h>

#include "TestSupport.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Nothing a test does may reach the real home folder.
    zelvano::test::redirectUserFoldersToTemporary();

    return RUN_ALL_TESTS();
}
