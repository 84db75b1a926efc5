# What the Windows cross build (cmake/mingw-w64-x86_64.cmake) needs beyond the Linux one: the
# libraries that Debian ships for Linux only are taken from tools/windows-deps.sh or built here.

if (NOT ZELVANO_WINDOWS_DEPS OR NOT EXISTS ${ZELVANO_WINDOWS_DEPS}/lib/libjpeg.a)
    message (FATAL_ERROR "Set ZELVANO_WINDOWS_DEPS to the folder that tools/windows-deps.sh prints")
endif()

list (APPEND CMAKE_PREFIX_PATH ${ZELVANO_WINDOWS_DEPS})

# Boost is used for its headers only; the Linux package's config would add all of /usr/include.
add_library (Boost::headers INTERFACE IMPORTED)
target_include_directories (Boost::headers SYSTEM INTERFACE ${ZELVANO_WINDOWS_DEPS}/boost-include)
set (Boost_FOUND TRUE)

# Google Benchmark has no Windows build here.
set (ZELVANO_BENCH OFF CACHE BOOL "" FORCE)

# GoogleTest is built from Debian's sources; cmake/windows/FindGTest.cmake hands out its targets.
if (ZELVANO_TESTS)
    set (gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set (INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory (/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    list (PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)
endif()
