# Precompiled headers for the test code. Unoptimised, a test file spends most of its build
# parsing gtest, the standard library and Qt; each test target now loads them ready-made from
# one of two headers, built once: "core" for targets that use Qt's core and gui classes, and
# "widgets" for those that link Qt's widgets. QTest is not among them: Qt's test library
# defines the folder of each target that links it, and the header depends on that.
#
# GCC uses a header only where the macros it depends on are defined as when it was built
# (-Winvalid-pch, an error with -Werror), so each builder links the least its kind needs, and a
# source with other options (-O2 below) goes without. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# builds without them, which also shows an include that a test file left out.

set(skrimo_test_pch_core_headers
    <algorithm> <chrono> <filesystem> <fstream> <functional> <memory> <optional> <sstream>
    <stdexcept> <string> <vector> <gtest/gtest.h> <QByteArray> <QDir> <QFile> <QList> <QString>
    <QStringList> <QTemporaryDir>)
set(skrimo_test_pch_widgets_headers
    ${skrimo_test_pch_core_headers} <QApplication> <QImage> <QLabel> <QPainter> <QPushButton>
    <QWidget>)

function(skrimo_test_pch_builder kind)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/skrimo_test_pch_${kind}.cpp)
    file(CONFIGURE OUTPUT ${source}
         CONTENT "// Builds the precompiled header that the test targets of its kind reuse.\n")
    add_library(skrimo_test_pch_${kind} OBJECT ${source})
    target_link_libraries(skrimo_test_pch_${kind} PRIVATE GTest::gtest ${ARGN})
    target_precompile_headers(skrimo_test_pch_${kind} PRIVATE ${skrimo_test_pch_${kind}_headers})
endfunction()
skrimo_test_pch_builder(core Qt6::Core)
skrimo_test_pch_builder(widgets Qt6::Widgets)

# "widgets", "core" or "" (no gtest or no Qt) from what `target` links, directly or through
# what the libraries it links pass on.
function(skrimo_test_pch_kind target out)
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
    if(NOT gtest)
        set(qt "")
    endif()
    set(${out} "${qt}" PARENT_SCOPE)
endfunction()

function(skrimo_targets_below dir out)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        skrimo_targets_below(${subdir} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

skrimo_targets_below(${CMAKE_CURRENT_SOURCE_DIR} test_targets)
foreach(target IN LISTS test_targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
        continue()
    endif()
    skrimo_test_pch_kind(${target} kind)
    if(kind)
        target_precompile_headers(${target} REUSE_FROM skrimo_test_pch_${kind})
    endif()
endforeach()
