#pragma once

#include "Arrangement.h"

/** The starting point of every new process and of the library's "New Default" command.
    Built on the first call (thread-safe); callers only read it, usually just its share key. */
const Arrangement& getDefaultArrangement();

/** One Chorus with the lengths of the default arrangement: the library's "New Empty" command. */
const Arrangement& getEmptyArrangement();
