#include "UiFixture.h"

#include <ui/toolkit/Button.h>

TEST_F (UiTest, ButtonStartsNormalAndClicksOnMouseDown)
{
    Components::Button button;
    EXPECT_EQ (button.state, 0);
    EXPECT_TRUE (button.clickOnMouseDown);
}
