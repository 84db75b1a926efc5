#include <model/Arrangement.h>

#include <gtest/gtest.h>

TEST (Arrangement, SnapshotAddsUpBlockBars)
{
    const Arrangement arrangement ("Demo Song", 2, { 5, 0, 1, 6 }, std::vector<int> (8, 5));
    const auto snapshot = arrangement.getSnapshot();

    EXPECT_EQ (snapshot.getBlockStart (0), 0);
    EXPECT_EQ (snapshot.getBlockStart (1), 8);
    EXPECT_EQ (snapshot.getBlockStart (3), 24);
    EXPECT_EQ (snapshot.getTotalBars(), 32);
    EXPECT_EQ (snapshot.getBlockIndexAt (8.0), 1);
    EXPECT_EQ (snapshot.getBlockIndexAt (7.999), 0);
    EXPECT_EQ (snapshot.getBlockIndexAt (32.0), 4);
}
