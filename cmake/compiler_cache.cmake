# A compiler cache, where ccache is installed: a new build of the same sources in the same
# clone (a fresh build folder, the next ./test) takes its objects from the cache. The
# sloppiness lets ccache reuse objects built with the precompiled headers; those embed their
# folder, so another clone shares only the objects built without them. In depend mode ccache
# reads the included files from the compiler's dependency file rather than running the
# preprocessor first, so a build that finds nothing in the cache (a fresh machine) costs little
# more than one without it.
option(SKRIMO_COMPILER_CACHE "Compile through ccache when it is installed" ON)
find_program(SKRIMO_CCACHE ccache)
if(SKRIMO_COMPILER_CACHE AND SKRIMO_CCACHE)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        CCACHE_DEPEND=1
        ${SKRIMO_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
