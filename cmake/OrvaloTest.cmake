find_package(GTest REQUIRED)
include(GoogleTest)

# orvalo_test(NAME LABEL area SOURCES ... LIBS ... [FIXTURES name...]): one
# GoogleTest binary whose cases are registered with CTest under the given area
# label, after the CTest fixtures they need have been set up.
function(orvalo_test name)
    cmake_parse_arguments(TEST "" "LABEL" "SOURCES;LIBS;FIXTURES" ${ARGN})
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
    gtest_discover_tests(${name}
        PROPERTIES LABELS ${TEST_LABEL} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${fixtures}
        DISCOVERY_TIMEOUT 60)
endfunction()
