# Precompiled headers. A clean build spent most of its time reading the same Qt, standard
# library and JSON headers, and instantiating the same JSON templates, in every file; a
# family of targets that compile with the same flags (defines, -fPIC or -fPIE, options)
# now reads them once. The header sets live in cmake/pch/. The first target of a family
# builds the PCH; the others take it with REUSE_FROM, which only holds when their flags
# match: CMake adds -Winvalid-pch, so a PCH that GCC refuses shows as a warning.

#
# Off by default: on the development machine (a virtual machine with costly page faults)
# each compile spends about a second of system time mapping its PCH (150-200 MB with
# debug information), which outweighs the parsing it saves. A clean debug build took
# 1861 s on the wall and 2680 s of CPU without, 1098 s and 3870 s with (user 2498, system
# 1372). Turn it on where wall time counts more than CPU time, or where mapping is cheap.
# A release build carries no debug information and compiles at -O2, where parsing is a
# larger share of each compile: the first scripts/run turns it on (bench/README.md, "The
# first scripts/run").
option(TANDIRO_PCH "Precompile the heavy outside headers" OFF)

set(TANDIRO_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# tandiro_precompile(target HEADERS <files in cmake/pch>) builds a PCH for the target;
# tandiro_precompile(target FROM other) reuses the PCH of `other`.
function(tandiro_precompile target)
    cmake_parse_arguments(P "" "FROM" "HEADERS" ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT TANDIRO_PCH OR type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    if(P_FROM)
        target_precompile_headers(${target} REUSE_FROM ${P_FROM})
    else()
        list(TRANSFORM P_HEADERS PREPEND ${TANDIRO_PCH_DIR}/)
        target_precompile_headers(${target} PRIVATE ${P_HEADERS})
    endif()
endfunction()

# ccache hashes the PCH's own defines and times only when told to; without these it
# compiles every file that uses a PCH itself, uncached.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
