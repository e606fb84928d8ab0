# The Debian packages scripts/package.sh makes with CPack, one per install component:
#   orvalo         (desktop) the app, its recogniser worker, assets, desktop entry and icons;
#                  it starts an orvalo-server of its own, hence the dependency
#   orvalo-server  (server)  orvalo-server and its systemd unit (not enabled: a desktop
#                  needs no system-wide server), with the server's libraries
#   orvalo-lesson  (lesson)  the lesson file checker: no Qt and no server libraries, so
#                  lesson authors' scripts can use it on any machine
# Each carries its manual page and, in /usr/share/doc/PACKAGE, the copyright file and
# the Debian changelog. Their programs and libraries are stripped, without debug
# information (CPack 3.25's -dbgsym packages list absolute paths in their md5sums).
include(GNUInstallDirs)

set(ORVALO_DEBIAN_SOURCE ${CMAKE_SOURCE_DIR}/packaging/debian)
set(ORVALO_DEBIAN_OUT ${CMAKE_BINARY_DIR}/debian)
set(orvalo_components desktop server lesson)
set(orvalo_packages orvalo orvalo-server orvalo-lesson)
set(orvalo_manual_pages
    ${CMAKE_SOURCE_DIR}/host/linux/orvalo.1
    ${CMAKE_SOURCE_DIR}/server/orvalo-server.1
    ${CMAKE_SOURCE_DIR}/tools/orvalo-lesson/orvalo-lesson.1)

# Debian wants manual pages and changelogs compressed at the highest level,
# without a name or time in the header.
function(orvalo_debian_gzip source output)
    get_filename_component(name ${output} NAME_WLE)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${name}
        COMMAND gzip -9nf ${folder}/${name}
        DEPENDS ${source} VERBATIM)
endfunction()

# The changelog's date is SOURCE_DATE_EPOCH when set (package.sh gives the last commit's).
string(TIMESTAMP ORVALO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${ORVALO_DEBIAN_SOURCE}/changelog.in ${ORVALO_DEBIAN_OUT}/changelog @ONLY)
orvalo_debian_gzip(${ORVALO_DEBIAN_OUT}/changelog ${ORVALO_DEBIAN_OUT}/gz/changelog.gz)
add_custom_command(OUTPUT ${ORVALO_DEBIAN_OUT}/copyright
    COMMAND ${CMAKE_COMMAND} -DHEADER=${ORVALO_DEBIAN_SOURCE}/copyright.in
            -DNOTICES=${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md -DOUTPUT=${ORVALO_DEBIAN_OUT}/copyright
            -P ${CMAKE_SOURCE_DIR}/cmake/DebianCopyright.cmake
    DEPENDS ${ORVALO_DEBIAN_SOURCE}/copyright.in ${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md
            ${CMAKE_SOURCE_DIR}/cmake/DebianCopyright.cmake
    VERBATIM)
set(orvalo_package_files ${ORVALO_DEBIAN_OUT}/gz/changelog.gz ${ORVALO_DEBIAN_OUT}/copyright)

foreach(component package page IN ZIP_LISTS orvalo_components orvalo_packages orvalo_manual_pages)
    get_filename_component(page_name ${page} NAME)
    string(REGEX MATCH "[0-9]$" section ${page_name})
    orvalo_debian_gzip(${page} ${ORVALO_DEBIAN_OUT}/gz/${page_name}.gz)
    list(APPEND orvalo_package_files ${ORVALO_DEBIAN_OUT}/gz/${page_name}.gz)
    install(FILES ${ORVALO_DEBIAN_OUT}/gz/${page_name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
            COMPONENT ${component})
    install(FILES ${ORVALO_DEBIAN_OUT}/copyright ${ORVALO_DEBIAN_OUT}/gz/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    if(EXISTS ${ORVALO_DEBIAN_SOURCE}/${package}/lintian-overrides)
        install(FILES ${ORVALO_DEBIAN_SOURCE}/${package}/lintian-overrides
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
                COMPONENT ${component})
    endif()
    string(TOUPPER ${component} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    file(GLOB maintainer_scripts ${ORVALO_DEBIAN_SOURCE}/${package}/post*)
    set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${maintainer_scripts})
endforeach()
add_custom_target(orvalo_package_files ALL DEPENDS ${orvalo_package_files})

# What the packages hold, for scripts/package.sh to build nothing else.
add_custom_target(orvalo_packaged)
add_dependencies(orvalo_packaged orvalo_team orvalo-asr-worker orvalo-server orvalo-lesson
                 orvalo_assets orvalo_desktop_files orvalo_package_files)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${orvalo_components})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvalo")
set(CPACK_PACKAGE_CONTACT "Orvalo <accounts@orvalo.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE orvalo)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_ORVALO_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianStrip.cmake)
# The libraries come from dpkg-shlibdeps; what is loaded at run time is named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORVALO_SHERPA_ONNX_DIR}/lib)

set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION education)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "learn a foreign language by listening and speaking
Orvalo teaches a language by conversation: it speaks a question in the
language being learnt, listens to the learner's spoken answer, recognises it
on the computer itself with a Whisper speech model and moves on when the
answer is right. Lessons come in English, Spanish, German, Portuguese and
Polish; teachers write and check their own lessons in the app.

By default the app keeps accounts, lessons and progress on this computer, in a
private orvalo-server it starts itself; a configuration file points it at a
shared server instead. The speech model is downloaded on first use.")
# The QML modules, the speech engine and the sound server are loaded at run
# time; orvalo-server is started by the app.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
    "orvalo-server (= ${PROJECT_VERSION}), qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, ca-certificates")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, xdg-utils, qt6-xdgdesktopportal-platformtheme")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "orvalo-lesson")

set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "lessons, progress and sign-in server for the Orvalo app
orvalo-server keeps Orvalo's accounts, lessons and learning progress. It
speaks the protocols the app uses: a user pool and identity pool for sign-in
and a REST API whose calls are signed with Signature V4. It stores its data
in SQLite or PostgreSQL and can generate lessons with an OpenAI-compatible
language model service.

The Orvalo app starts one of its own for a single user; the systemd unit
orvalo-server.service, not enabled when installed, serves a whole group
behind a TLS reverse proxy.")
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "postgresql")

set(CPACK_DEBIAN_LESSON_PACKAGE_SECTION education)
set(CPACK_DEBIAN_LESSON_DESCRIPTION "lesson file checker for Orvalo
orvalo-lesson checks Orvalo lesson files: it decodes them, warns about what
makes a lesson hard to use by voice (empty texts, repeated questions, answers
an earlier answer always wins over) and shows how the app compares a spoken
answer with the expected ones. It needs neither a display nor the app.")
include(CPack)
