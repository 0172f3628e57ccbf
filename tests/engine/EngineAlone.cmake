# The engine knows no editor, and most of it knows no windowing at all. Two object
# libraries compile engine/ from a copy of engine/ and core/'s headers alone, in the build tree:
# ui/ and plugin/ are not there, so an include of theirs cannot resolve, whether it is
# written relative to the file or to the project's root. Nothing links them; that they
# build is the proof.
#
#   quendal_engine_without_gui: every engine source below the host's parameter and
#     processor types, against a module folder holding only JUCE's core, events,
#     graphics (the 2-D types), audio basics, audio formats and dsp, so that no header
#     of juce_gui_basics, juce_gui_extra or juce_opengl can be found.
#   quendal_engine_without_ui: the sources that use juce::AudioProcessor or the host
#     parameters. Their module, juce_audio_processors, includes juce_gui_basics from
#     its own header in JUCE 7, so they see the product's modules; the layer check
#     (tests/Layers.cmake) makes sure none of them names a GUI module itself.

set (QUENDAL_ENGINE_STAGE "${CMAKE_CURRENT_BINARY_DIR}/engine-alone")

# The sources that reach juce_audio_processors: the processor, and the two that take
# a host parameter or the processor.
set (QUENDAL_ENGINE_ON_HOST_TYPES
    engine/QuendalProcessor.cpp
    engine/ModelThread.cpp
    engine/convolution/ConvolverEngine.cpp)

set (QUENDAL_ENGINE_GUI_FREE_MODULES
    juce_core juce_events juce_graphics juce_audio_basics juce_audio_formats juce_dsp)

file (GLOB_RECURSE QUENDAL_ENGINE_STAGED_FILES CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
    "${PROJECT_SOURCE_DIR}/engine/*.h" "${PROJECT_SOURCE_DIR}/engine/*.cpp"
    "${PROJECT_SOURCE_DIR}/core/*.h")

set (stagedFiles)
set (guiFreeSources)
set (hostTypeSources)

foreach (file IN LISTS QUENDAL_ENGINE_STAGED_FILES)
    set (staged "${QUENDAL_ENGINE_STAGE}/${file}")
    add_custom_command (OUTPUT "${staged}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/${file}" "${staged}"
        DEPENDS "${PROJECT_SOURCE_DIR}/${file}"
        VERBATIM)
    list (APPEND stagedFiles "${staged}")

    if (file MATCHES "^engine/.*\\.cpp$")
        if (file IN_LIST QUENDAL_ENGINE_ON_HOST_TYPES)
            list (APPEND hostTypeSources "${staged}")
        else()
            list (APPEND guiFreeSources "${staged}")
        endif()
    endif()
endforeach()

add_custom_target (quendal_engine_stage DEPENDS ${stagedFiles})

# A module folder with only the GUI-free modules in it.
get_target_property (QUENDAL_JUCE_MODULE_PATH juce_core INTERFACE_JUCE_MODULE_PATH)
set (QUENDAL_GUI_FREE_MODULE_PATH "${QUENDAL_ENGINE_STAGE}-modules")
file (MAKE_DIRECTORY "${QUENDAL_GUI_FREE_MODULE_PATH}")

foreach (module IN LISTS QUENDAL_ENGINE_GUI_FREE_MODULES)
    file (CREATE_LINK "${QUENDAL_JUCE_MODULE_PATH}/${module}" "${QUENDAL_GUI_FREE_MODULE_PATH}/${module}" SYMBOLIC)
    list (APPEND guiFreeDefinitions JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# The product's settings, without its list of modules and without the project's root.
set (productDefinitions "$<TARGET_PROPERTY:Quendal,COMPILE_DEFINITIONS>")
string (REGEX REPLACE "([][.+*?^$(){}|\\\\])" "\\\\\\1" rootPattern "${PROJECT_SOURCE_DIR}")
set (productIncludesOutsideRoot "$<FILTER:$<TARGET_PROPERTY:Quendal,INCLUDE_DIRECTORIES>,EXCLUDE,^${rootPattern}/?$>")
get_target_property (QUENDAL_BINARY_DATA_INCLUDES QuendalBinaryData INTERFACE_INCLUDE_DIRECTORIES)

add_library (quendal_engine_without_gui OBJECT ${guiFreeSources})
target_include_directories (quendal_engine_without_gui PRIVATE "${QUENDAL_ENGINE_STAGE}" "${QUENDAL_GUI_FREE_MODULE_PATH}")
target_compile_definitions (quendal_engine_without_gui PRIVATE
    "$<FILTER:${productDefinitions},EXCLUDE,^JUCE_MODULE_AVAILABLE_>" ${guiFreeDefinitions})

add_library (quendal_engine_without_ui OBJECT ${hostTypeSources})
target_include_directories (quendal_engine_without_ui PRIVATE "${QUENDAL_ENGINE_STAGE}" ${productIncludesOutsideRoot}
                            ${QUENDAL_BINARY_DATA_INCLUDES})
target_compile_definitions (quendal_engine_without_ui PRIVATE ${productDefinitions})

foreach (target quendal_engine_without_gui quendal_engine_without_ui)
    add_dependencies (${target} quendal_engine_stage QuendalBinaryData)
    target_link_libraries (${target} PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
endforeach()
