#pragma once

#include "Arrangement.h"

#include <vector>

/** The 65 ready-made arrangements that seed an empty library, in their fixed order.
    Built on the first call (thread-safe) and never changed afterwards. */
const std::vector<Arrangement>& getFactoryPresets();
