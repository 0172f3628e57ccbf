# Lower layers never include higher ones: core/ reaches neither engine/ nor ui/ (nor
# plugin/), engine/ reaches neither ui/ nor plugin/, and engine/ names none of JUCE's
# GUI modules itself. Each quoted include is resolved as the compiler does, beside the
# including file first, then from the project's root.
#
#     cmake -DROOT=<project root> -P Layers.cmake

cmake_minimum_required (VERSION 3.22)

set (QUENDAL_LAYERS core engine)
set (QUENDAL_ABOVE_core engine ui plugin)
set (QUENDAL_ABOVE_engine ui plugin)
set (QUENDAL_GUI_MODULES_engine "juce_gui_basics|juce_gui_extra|juce_opengl")

set (includePattern "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
set (faults)

foreach (layer IN LISTS QUENDAL_LAYERS)
    file (GLOB_RECURSE files "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")

    foreach (file IN LISTS files)
        file (RELATIVE_PATH shown "${ROOT}" "${file}")
        get_filename_component (folder "${file}" DIRECTORY)
        file (STRINGS "${file}" lines REGEX "${includePattern}")

        foreach (line IN LISTS lines)
            string (REGEX MATCH "${includePattern}" found "${line}")
            set (included "${CMAKE_MATCH_2}")

            if (CMAKE_MATCH_1 STREQUAL "<")
                if (DEFINED QUENDAL_GUI_MODULES_${layer} AND included MATCHES "^(${QUENDAL_GUI_MODULES_${layer}})/")
                    list (APPEND faults "${shown} includes <${included}>")
                endif()
                continue()
            endif()

            foreach (candidate "${folder}/${included}" "${ROOT}/${included}")
                get_filename_component (resolved "${candidate}" ABSOLUTE)

                if (EXISTS "${resolved}")
                    file (RELATIVE_PATH target "${ROOT}" "${resolved}")
                    string (REGEX REPLACE "/.*" "" top "${target}")

                    if (top IN_LIST QUENDAL_ABOVE_${layer})
                        list (APPEND faults "${shown} includes ${target}")
                    endif()
                    break()
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if (faults)
    list (JOIN faults "\n  " text)
    message (FATAL_ERROR "A layer includes one above it:\n  ${text}")
endif()
