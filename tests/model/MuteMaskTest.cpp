#include <model/MuteMask.h>

#include <gtest/gtest.h>

TEST (MuteMask, FitPositionKeepsTheDistanceFromTheNearerEnd)
{
    struct Case { double position, oldLength, newLength, expected; };

    const Case cases[] = {
        { 3.0, 8.0, 4.0, 3.0 },     // first half: distance from the start
        { 6.0, 8.0, 4.0, 2.0 },     // second half: distance from the end
        { 4.0, 8.0, 4.0, 2.0 },     // exactly half: half the new length
        { -1.0, 8.0, 4.0, 0.0 },
        { 10.0, 8.0, 4.0, 4.0 },
        { 3.0, 8.0, 2.0, 3.0 },     // a first-half edge is not limited to the new length
        { 6.0, 8.0, 1.0, 0.0 },     // 1 - 2 clamps to 0
        { 5.0, 0.0, 6.0, 3.0 },     // no stored length: every edge lands on the middle
    };

    for (const auto& c : cases)
    {
        auto position = c.position;
        MuteMask::fitPosition (position, c.oldLength, c.newLength);
        EXPECT_EQ (position, c.expected) << c.position << " from " << c.oldLength << " to " << c.newLength;
    }
}
