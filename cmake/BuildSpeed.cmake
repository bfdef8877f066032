# Settings that make a clean build cheaper without changing the code it builds. A clean
# debug build spends its CPU on compiling (parsing the same Qt and JSON headers in every
# file), on writing and linking debug information, and on links.

# Debug information: "full" (-g) for working in a debugger, "lines" (-g1: line tables,
# enough for backtraces and sanitizer reports) for builds that only run the tests.
set(TANDIRO_DEBUG_INFO "full" CACHE STRING "Debug information of Debug builds: full or lines")
set_property(CACHE TANDIRO_DEBUG_INFO PROPERTY STRINGS full lines)
if(TANDIRO_DEBUG_INFO STREQUAL "lines")
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
elseif(NOT TANDIRO_DEBUG_INFO STREQUAL "full")
    message(FATAL_ERROR "TANDIRO_DEBUG_INFO must be full or lines, not ${TANDIRO_DEBUG_INFO}")
endif()

# Release builds at -O2 instead of CMake's -O3: a first build of the app is nearly all
# compiling, and -O3's extra inlining and unrolling costs compile time in every file. The
# item-list search, the one hot path with its own flags, is -O2 in every build already.
string(REGEX REPLACE "(^| )-O3( |$)" "\\1-O2\\2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")

# lld links a test executable in a third of the CPU time of the default linker.
find_program(TANDIRO_LLD ld.lld)
option(TANDIRO_USE_LLD "Link with lld when it is installed" ON)
if(TANDIRO_USE_LLD AND TANDIRO_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_link_options(-fuse-ld=lld)
endif()

# Unity builds compile a layer's files in batches, so each batch reads the shared headers
# once. With it on, each test folder's files are compiled in batches too, into one test
# executable per folder (tests/CMakeLists.txt): a test file spends nearly all of its
# compile reading headers. Off by default, since a change then recompiles its whole
# batch; the test script turns it on for its clean build.
option(TANDIRO_UNITY "Compile the layers in batches (unity build)" OFF)
set(TANDIRO_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build")

# tandiro_unity(target...) builds the targets in batches when TANDIRO_UNITY is on.
function(tandiro_unity)
    if(NOT TANDIRO_UNITY)
        return()
    endif()
    foreach(target IN LISTS ARGN)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                                  UNITY_BUILD_BATCH_SIZE ${TANDIRO_UNITY_BATCH})
        endif()
    endforeach()
endfunction()
