# The Windows build: one tallyfold.exe with nothing beside it, its resources, and the
# test programs run under Wine.

# The C and C++ runtimes and the thread library go into each exe.
enable_language(RC)
add_link_options(-static)
# No symbol tables in the shipped exe.
add_link_options($<$<CONFIG:Release>:-s>)

if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh)
    # Listing a test program's tests starts Wine: at test time, with a longer timeout
    # (DISCOVERY_TIMEOUT in the tests), not as a build step.
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

set(TALLYFOLD_MANIFEST ${CMAKE_BINARY_DIR}/windows/tallyfold.manifest)
configure_file(${PROJECT_SOURCE_DIR}/app/windows/tallyfold.manifest ${TALLYFOLD_MANIFEST} @ONLY)

# The test programs run with the program's manifest, so with its code page.
configure_file(${PROJECT_SOURCE_DIR}/app/windows/manifest.rc.in
               ${CMAKE_BINARY_DIR}/windows/manifest.rc @ONLY)
add_library(tallyfold_manifest OBJECT ${CMAKE_BINARY_DIR}/windows/manifest.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/windows/manifest.rc
    PROPERTIES OBJECT_DEPENDS ${TALLYFOLD_MANIFEST})

# Every executable below DIR gets the manifest unless it brings its own resources.
function(tallyfold_add_manifests dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(own ${target} TALLYFOLD_OWN_RESOURCES)
        if(type STREQUAL "EXECUTABLE" AND NOT own)
            target_link_libraries(${target} PRIVATE tallyfold_manifest)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        tallyfold_add_manifests(${subdir})
    endforeach()
endfunction()
