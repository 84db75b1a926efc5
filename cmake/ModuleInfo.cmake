# Contents/Resources/moduleinfo.json in the VST3 bundle: the module's factory written out, so that a
# host can list the plug-in without loading it and validators find a module directory.
#
# JUCE 7.0.5 writes none (later versions load the built module to make it). Here it is made at
# configure time from the same target properties, and through the same JUCE helpers, that give the
# JucePlugin_* definitions of the factory in juce_VST3_Wrapper.cpp; tests/plugin/ModuleInfoTest.cpp
# compares the file with the factory of the built bundle.

set (zelvanoModuleInfoTemplate ${CMAKE_CURRENT_LIST_DIR}/moduleinfo.json.in)

function (_zelvano_json_escape value outVar)
    string (REPLACE "\\" "\\\\" value "${value}")
    string (REPLACE "\"" "\\\"" value "${value}")
    set (${outVar} "${value}" PARENT_SCOPE)
endfunction()

function (_zelvano_target_text target property outVar)
    get_target_property (value ${target} ${property})

    if (value MATCHES "-NOTFOUND$")
        set (value "")
    endif()

    _zelvano_json_escape ("${value}" value)
    set (${outVar} "${value}" PARENT_SCOPE)
endfunction()

# target: the shared-code target of juce_add_plugin; its <target>_VST3 bundle gets the file.
function (zelvano_add_vst3_moduleinfo target)
    # The factory's class IDs come from the two codes only while the VST2 replacement is off, and an
    # ARA effect adds a third class: neither is described here.
    get_target_property (definitions ${target} COMPILE_DEFINITIONS)
    get_target_property (isAra ${target} JUCE_IS_ARA_EFFECT)

    if (NOT "JUCE_VST3_CAN_REPLACE_VST2=0" IN_LIST definitions OR isAra)
        message (FATAL_ERROR "moduleinfo.json describes only a VST3-only, non-ARA factory")
    endif()

    _zelvano_target_text (${target} JUCE_PRODUCT_NAME mi_module_name)
    _zelvano_target_text (${target} JUCE_PLUGIN_NAME mi_name)
    _zelvano_target_text (${target} JUCE_COMPANY_NAME mi_vendor)
    _zelvano_target_text (${target} JUCE_COMPANY_WEBSITE mi_url)
    _zelvano_target_text (${target} JUCE_COMPANY_EMAIL mi_email)
    _zelvano_target_text (${target} JUCE_VERSION mi_version)

    # As the wrapper's DECLARE_CLASS_IID: two fixed words, then the manufacturer and plug-in codes. The
    # SDK writes a class ID as these four words in hexadecimal on every system.
    get_target_property (manufacturerCode ${target} JUCE_PLUGIN_MANUFACTURER_CODE)
    get_target_property (pluginCode ${target} JUCE_PLUGIN_CODE)
    _juce_to_char_literal ("${manufacturerCode}" manufacturerHex "plugin manufacturer")
    _juce_to_char_literal ("${pluginCode}" pluginHex "plugin")
    string (TOUPPER "${manufacturerHex}${pluginHex}" codesHex)
    set (mi_component_cid "ABCDEF019182FAEB${codesHex}")
    set (mi_controller_cid "ABCDEF011234ABCD${codesHex}")

    _juce_get_vst3_category_string (${target} categories)
    string (REPLACE "|" ";" categories "${categories}")
    set (mi_sub_categories "")

    foreach (category IN LISTS categories)
        _zelvano_json_escape ("${category}" category)
        list (APPEND mi_sub_categories "\"${category}\"")
    endforeach()

    string (JOIN ", " mi_sub_categories ${mi_sub_categories})

    # The wrapper's JucePlugin_Vst3ComponentFlags: kSimpleModeSupported for a synth, else none.
    get_target_property (isSynth ${target} JUCE_IS_SYNTH)

    if (isSynth)
        set (mi_class_flags 2)
    else()
        set (mi_class_flags 0)
    endif()

    # kVstVersionString of the SDK inside the JUCE modules that the wrapper is compiled from.
    set (vstTypes ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/vsttypes.h)
    file (STRINGS ${vstTypes} sdkLine REGEX "^#define kVstVersionString[ \t]+\"")
    string (REGEX REPLACE "^#define kVstVersionString[ \t]+\"([^\"]+)\".*" "\\1" mi_sdk_version "${sdkLine}")

    if (NOT mi_sdk_version)
        message (FATAL_ERROR "kVstVersionString was not found in ${vstTypes}")
    endif()

    set (generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_moduleinfo.json)
    configure_file (${zelvanoModuleInfoTemplate} ${generated} @ONLY)

    # Copied into the bundle by a target of its own, which the bundle's target depends on: whatever
    # builds the bundle brings the file, and a changed file relinks nothing. It runs on every build
    # (copy_if_different leaves an unchanged file alone), so a bundle folder made anew gets it back.
    # The bundle's folder comes from the shared-code target, as JUCE makes it: naming the bundle's
    # own target here would make it a dependency of this one.
    set (vst3 ${target}_VST3)
    get_target_property (bundle ${vst3} JUCE_PLUGIN_ARTEFACT_FILE)
    add_custom_target (${vst3}_ModuleInfo
        COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/Contents/Resources"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${generated} "${bundle}/Contents/Resources/moduleinfo.json"
        DEPENDS ${generated}
        VERBATIM)
    add_dependencies (${vst3} ${vst3}_ModuleInfo)
endfunction()
