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

# The identity package of a signed build (packaging/windows/make-msix): its publisher is the
# signing certificate's subject, which scripts/package-windows passes. The program's manifest
# then names the package; without a publisher it is the manifest of every other build.
set(TALLYFOLD_PACKAGE_PUBLISHER "" CACHE STRING
    "The signing certificate's subject, for the identity package; empty: no package")
set(TALLYFOLD_PACKAGE_NAME Tallyfold)
set(TALLYFOLD_PACKAGE_APPLICATION Tallyfold)
function(tallyfold_xml_escape out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
tallyfold_xml_escape(TALLYFOLD_PACKAGE_PUBLISHER_XML "${TALLYFOLD_PACKAGE_PUBLISHER}")
set(TALLYFOLD_MSIX_ELEMENT "")
if(TALLYFOLD_PACKAGE_PUBLISHER)
    string(CONCAT TALLYFOLD_MSIX_ELEMENT "\n  <msix xmlns=\"urn:schemas-microsoft-com:msix.v1\" "
        "publisher=\"${TALLYFOLD_PACKAGE_PUBLISHER_XML}\" packageName=\"${TALLYFOLD_PACKAGE_NAME}\" "
        "applicationId=\"${TALLYFOLD_PACKAGE_APPLICATION}\"/>")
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
