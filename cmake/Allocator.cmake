# The app runs on jemalloc where it is available (Linux). Reading a large catalogue makes
# millions of small allocations; glibc's allocator keeps most of that memory after the
# reply is freed, jemalloc hands it back. Not under the sanitizers, which bring their own.
option(TANDIRO_JEMALLOC "Link the app's executable with jemalloc" ON)
set(TANDIRO_JEMALLOC_LIBRARY "")
if(TANDIRO_JEMALLOC AND NOT TANDIRO_SANITIZE AND NOT WIN32)
    find_package(PkgConfig QUIET)
    if(PKG_CONFIG_FOUND)
        pkg_check_modules(JEMALLOC QUIET jemalloc)
    endif()
    if(JEMALLOC_FOUND AND JEMALLOC_LINK_LIBRARIES)
        list(GET JEMALLOC_LINK_LIBRARIES 0 TANDIRO_JEMALLOC_LIBRARY)
    else()
        message(WARNING "jemalloc not found (libjemalloc-dev); the app uses the system allocator")
    endif()
endif()

# Links the allocator into an executable. Nothing calls it by name, so it is kept even
# where the linker drops libraries not referenced.
function(tandiro_use_allocator target)
    if(TANDIRO_JEMALLOC_LIBRARY)
        target_link_libraries(${target} PRIVATE
            "$<LINK_LIBRARY:tandiro_no_as_needed,${TANDIRO_JEMALLOC_LIBRARY}>")
    endif()
endfunction()
set(CMAKE_LINK_LIBRARY_USING_tandiro_no_as_needed
    "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_tandiro_no_as_needed_SUPPORTED TRUE)
