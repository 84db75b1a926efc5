# The Windows cross build compiles GoogleTest from source (cmake/WindowsBuild.cmake); this finder
# only confirms that its targets are there.
if (TARGET GTest::gtest AND TARGET GTest::gmock)
    set (GTest_FOUND TRUE)
    set (GTEST_FOUND TRUE)
else()
    set (GTest_FOUND FALSE)
endif()
