# JUCE comes from Debian's juce-modules-source. Where a fault in it hurts a host, the build carries a
# small patch of ours: the modules are copied into the build folder, the patches in
# cmake/juce-patches/ are applied to the copy in name order, and find_package (JUCE) is pointed at a
# copy of Debian's package configuration that names the copy. Debian's files are never touched.
# A patch that no longer applies stops the configuration.

file (GLOB zelvanoJuceConfigs /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake /usr/lib/cmake/JUCE-*/JUCEConfig.cmake)
if (NOT zelvanoJuceConfigs)
    message (FATAL_ERROR "JUCE's package configuration was not found: install juce-modules-source")
endif()
list (GET zelvanoJuceConfigs 0 zelvanoJuceConfig)
get_filename_component (zelvanoJuceConfigDir ${zelvanoJuceConfig} DIRECTORY)

file (READ ${zelvanoJuceConfig} zelvanoJuceConfigText)
string (REGEX MATCH "set\\(JUCE_MODULES_DIR \"([^\"]+)\"" zelvanoMatch "${zelvanoJuceConfigText}")
set (zelvanoSystemModules ${CMAKE_MATCH_1})
if (NOT zelvanoSystemModules OR NOT IS_DIRECTORY ${zelvanoSystemModules})
    message (FATAL_ERROR "JUCE's modules folder was not found in ${zelvanoJuceConfig}")
endif()

file (GLOB zelvanoJucePatches ${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch)
list (SORT zelvanoJucePatches)
set_property (DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${zelvanoJucePatches} ${CMAKE_CURRENT_LIST_DIR}/juce-patches)

# The copy is made again whenever the set of patches or their text changes.
set (zelvanoJuceRoot ${CMAKE_BINARY_DIR}/juce)
set (zelvanoJuceStampText "${zelvanoSystemModules}\n")
foreach (patch IN LISTS zelvanoJucePatches)
    file (SHA256 ${patch} hash)
    get_filename_component (name ${patch} NAME)
    string (APPEND zelvanoJuceStampText "${name} ${hash}\n")
endforeach()

set (zelvanoJuceStamp ${zelvanoJuceRoot}/patches.stamp)
set (zelvanoOldStamp "")
if (EXISTS ${zelvanoJuceStamp})
    file (READ ${zelvanoJuceStamp} zelvanoOldStamp)
endif()

if (NOT zelvanoOldStamp STREQUAL zelvanoJuceStampText OR NOT IS_DIRECTORY ${zelvanoJuceRoot}/modules)
    find_program (ZELVANO_PATCH_PROGRAM patch REQUIRED)
    file (REMOVE_RECURSE ${zelvanoJuceRoot})
    file (MAKE_DIRECTORY ${zelvanoJuceRoot})
    file (COPY ${zelvanoSystemModules} DESTINATION ${zelvanoJuceRoot})
    foreach (patch IN LISTS zelvanoJucePatches)
        execute_process (COMMAND ${ZELVANO_PATCH_PROGRAM} -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                                 -i ${patch}
                         WORKING_DIRECTORY ${zelvanoJuceRoot}/modules
                         RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if (NOT result EQUAL 0)
            file (REMOVE_RECURSE ${zelvanoJuceRoot})
            message (FATAL_ERROR "The JUCE patch ${patch} does not apply to ${zelvanoSystemModules}:\n${output}")
        endif()
    endforeach()
    file (WRITE ${zelvanoJuceStamp} "${zelvanoJuceStampText}")
endif()

# Debian's configuration with the copy's path; its helper scripts are still read from Debian's folder.
string (REPLACE "${zelvanoSystemModules}" "${zelvanoJuceRoot}/modules" zelvanoJuceConfigText "${zelvanoJuceConfigText}")
string (REPLACE "\${CMAKE_CURRENT_LIST_DIR}" "${zelvanoJuceConfigDir}" zelvanoJuceConfigText "${zelvanoJuceConfigText}")
file (WRITE ${zelvanoJuceRoot}/cmake/JUCEConfig.cmake.new "${zelvanoJuceConfigText}")
file (COPY_FILE ${zelvanoJuceRoot}/cmake/JUCEConfig.cmake.new ${zelvanoJuceRoot}/cmake/JUCEConfig.cmake ONLY_IF_DIFFERENT)
file (REMOVE ${zelvanoJuceRoot}/cmake/JUCEConfig.cmake.new)
configure_file (${zelvanoJuceConfigDir}/JUCEConfigVersion.cmake ${zelvanoJuceRoot}/cmake/JUCEConfigVersion.cmake COPYONLY)

set (JUCE_DIR ${zelvanoJuceRoot}/cmake CACHE PATH "JUCE's package configuration, patched copy" FORCE)
