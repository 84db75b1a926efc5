#pragma once

#include "TestSupport.h"

#include <engine/LocalState.h>

#include <gtest/gtest.h>

/** A real instance state for views, with its own product folder under the test's temporary home. */
class UiTest : public ::testing::Test
{
protected:
    Local::State state;
};
