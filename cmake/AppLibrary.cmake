# orvalo_app_library([NO_QT] SOURCES <file>... [LINKS <target>...])
#
# The library of one folder of app/, called from that folder's CMakeLists.txt:
# the target orvalo_<Folder>, e.g. orvalo_MouthAndEars for app/MouthAndEars.
# Its headers are included as "<Folder>/<Header>.h", and only by targets that
# link it (directly or through the LINKS of what they link), so an include
# against the layering fails to build: each library's include root holds one
# link to its own folder, never app/ as a whole. LINKS names the folder
# libraries (orvalo_<Folder>) and packages it uses; they are defined before it.
#
# The objects go into app.so, the one deliverable. NO_QT marks the core that
# orvalo-server and the command-line tools share (orvalo_core); everything else
# runs moc and may declare QML_ELEMENT types for the QML module "Orvalo".
function(orvalo_app_library)
    cmake_parse_arguments(LIB "NO_QT" "" "SOURCES;LINKS" ${ARGN})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(target orvalo_${folder})
    add_library(${target} OBJECT ${LIB_SOURCES})
    set(include_root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${include_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${LIB_LINKS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    orvalo_warnings(${target})
    if(LIB_NO_QT)
        set_property(GLOBAL APPEND PROPERTY ORVALO_CORE_LIBRARIES ${target})
    else()
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        # Makes moc list its JSON files, which app's QML type registration reads
        # (see app/CMakeLists.txt).
        qt6_extract_metatypes(${target})
        set_property(GLOBAL APPEND PROPERTY ORVALO_QT_LIBRARIES ${target})
    endif()
endfunction()
