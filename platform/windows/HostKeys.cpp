/*
 * On Windows this entry point does nothing: both the pointer and the flag are ignored.
 */
#include <platform/HostKeys.h>

namespace Platform
{
    void letKeysPassToHost (void*, bool) {}
}
