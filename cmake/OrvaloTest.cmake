find_package(GTest REQUIRED)
include(GoogleTest)

# orvalo_test(NAME LABEL area SOURCES ... LIBS ... [FIXTURES name...] [RESOURCE_LOCK name]):
# one GoogleTest binary whose cases are registered with CTest under the given area
# label, after the CTest fixtures they need have been set up, and never at the same
# time as another test holding the same resource lock.
function(orvalo_test name)
    cmake_parse_arguments(TEST "" "LABEL;RESOURCE_LOCK" "SOURCES;LIBS;FIXTURES" ${ARGN})
    add_executable(${name} ${TEST_SOURCES})
    target_link_libraries(${name} PRIVATE ${TEST_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
        ORVALO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORVALO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    orvalo_warnings(${name})
    set(fixtures)
    if(TEST_FIXTURES)
        set(fixtures FIXTURES_REQUIRED "${TEST_FIXTURES}")
    endif()
    set(lock)
    if(TEST_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${TEST_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${TEST_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${fixtures} ${lock}
        DISCOVERY_TIMEOUT 60)
endfunction()
