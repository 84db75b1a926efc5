/* Preloaded into a test process (LD_PRELOAD), this makes the process one on a system without
   libXi: every dlopen of it fails, even where something in the process has loaded it already.
   Other libraries open as they would. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

void* dlopen (const char* file, int mode)
{
    static void* (*next) (const char*, int) = NULL;

    if (file != NULL && strstr (file, "libXi.so") != NULL)
        return NULL;

    if (next == NULL)
        next = (void* (*) (const char*, int)) dlsym (RTLD_NEXT, "dlopen");

    return next != NULL ? next (file, mode) : NULL;
}
