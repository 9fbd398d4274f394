# Precompiled headers. Each source file of the program and of its tests would otherwise parse
# the standard library, Qt and (in the tests) gtest anew, which is most of the time it takes to
# build; the targets load them ready-made from headers built once per folder group and kind:
# "core" for targets that use Qt's core and gui classes, "widgets" for those that link Qt's
# widgets.
#
# GCC uses a header only where the macros it depends on are defined as when it was built, and
# where the options that define macros (-O, -g levels aside) match (-Winvalid-pch, an error with
# -Werror). So a group's builders are made in the folder whose options its targets share, each
# links the least its kind needs, and a source with options of its own goes without
# (SKIP_PRECOMPILE_HEADERS). -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them, which
# also shows an include that a source file left out.

# "widgets", "core" or "" (no Qt, or no gtest where the group needs it) from what `target`
# links, directly or through what the libraries it links pass on.
function(skrimo_pch_kind target need_gtest out)
    get_target_property(pending ${target} LINK_LIBRARIES)
    set(seen)
    set(qt)
    set(gtest OFF)
    while(pending)
        list(POP_FRONT pending item)
        if(NOT TARGET ${item} OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(item STREQUAL "Qt6::Widgets")
            set(qt widgets)
        elseif(item MATCHES "^Qt6::(Core|Gui)$" AND NOT qt)
            set(qt core)
        elseif(item MATCHES "^GTest::gtest(_main)?$")
            set(gtest ON)
        endif()
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported)
            get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
            if(passed)
                list(APPEND pending ${passed})
            endif()
        endif()
    endwhile()
    if(need_gtest AND NOT gtest)
        set(qt "")
    endif()
    set(${out} "${qt}" PARENT_SCOPE)
endfunction()

function(skrimo_pch_targets_below dir out)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        skrimo_pch_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# skrimo_precompile_headers(GROUP name [GTEST] CORE headers... WIDGETS headers...
#                           DIRECTORIES folders...)
# Gives every library and executable in the folders (and below) the header of its kind. The
# widgets header holds the core headers too; GTEST adds gtest to both and leaves out targets
# that do not link it. Call it in the folder whose options the targets share.
function(skrimo_precompile_headers)
    cmake_parse_arguments(PARSE_ARGV 0 arg "GTEST" "GROUP" "CORE;WIDGETS;DIRECTORIES")
    set(core_libraries Qt6::Core)
    set(core_headers ${arg_CORE})
    if(arg_GTEST)
        list(APPEND core_libraries GTest::gtest)
        list(APPEND core_headers <gtest/gtest.h>)
    endif()
    set(widgets_libraries ${core_libraries} Qt6::Widgets)
    set(widgets_headers ${core_headers} ${arg_WIDGETS})

    foreach(kind core widgets)
        set(builder skrimo_pch_${arg_GROUP}_${kind})
        set(source ${CMAKE_CURRENT_BINARY_DIR}/${builder}.cpp)
        file(CONFIGURE OUTPUT ${source}
             CONTENT "// Builds the precompiled header that the targets of its kind reuse.\n")
        add_library(${builder} OBJECT ${source})
        target_link_libraries(${builder} PRIVATE ${${kind}_libraries})
        target_precompile_headers(${builder} PRIVATE ${${kind}_headers})
    endforeach()

    set(targets)
    foreach(dir IN LISTS arg_DIRECTORIES)
        skrimo_pch_targets_below(${dir} below)
        list(APPEND targets ${below})
    endforeach()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
            continue()
        endif()
        skrimo_pch_kind(${target} "${arg_GTEST}" kind)
        if(kind)
            target_precompile_headers(${target} REUSE_FROM skrimo_pch_${arg_GROUP}_${kind})
        endif()
    endforeach()
endfunction()
