# Orvalo as an installable Linux desktop program:
#   lib/orvalo/     orvalo_team, app.so, orvalo-asr-worker and the sherpa-onnx libraries
#   bin/orvalo      a link to lib/orvalo/orvalo_team
#   share/orvalo/   the assets (without the downloaded recognition model)
#   share/applications, share/metainfo, share/icons/hicolor
# and the .deb that scripts/package.sh makes with CPack.
include(GNUInstallDirs)

set(ORVALO_APP_ID app.orvalo.Orvalo)
set(ORVALO_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
set(ORVALO_ICON_SIZES 16 24 32 48 64 128 256 512)

set(icon_outputs)
foreach(size IN LISTS ORVALO_ICON_SIZES)
    set(icon ${ORVALO_DESKTOP_OUT}/icons/hicolor/${size}x${size}/apps/${ORVALO_APP_ID}.png)
    add_custom_command(
        OUTPUT ${icon}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVALO_DESKTOP_OUT}/icons/hicolor/${size}x${size}/apps
        COMMAND rsvg-convert -w ${size} -h ${size} -o ${icon} ${CMAKE_SOURCE_DIR}/assets-src/images/app_icon.svg
        DEPENDS ${CMAKE_SOURCE_DIR}/assets-src/images/app_icon.svg
        COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND icon_outputs ${icon})
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/host/linux/${ORVALO_APP_ID}.metainfo.xml
               ${ORVALO_DESKTOP_OUT}/${ORVALO_APP_ID}.metainfo.xml @ONLY)
add_custom_target(orvalo_desktop_files ALL DEPENDS ${icon_outputs})

set(orvalo_libdir ${CMAKE_INSTALL_LIBDIR}/orvalo)
set_target_properties(orvalo_team orvalo-asr-worker app PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS orvalo_team orvalo-asr-worker RUNTIME DESTINATION ${orvalo_libdir})
install(TARGETS app LIBRARY DESTINATION ${orvalo_libdir})
install(FILES ${SHERPA_ONNX_C_API_LIBRARY} ${ONNXRUNTIME_LIBRARY} DESTINATION ${orvalo_libdir})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${orvalo_libdir}/orvalo_team
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvalo\" SYMBOLIC)")
install(DIRECTORY ${ORVALO_ASSETS_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvalo
        PATTERN sherpa-onnx-whisper-base EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/host/linux/${ORVALO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVALO_DESKTOP_OUT}/${ORVALO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ORVALO_DESKTOP_OUT}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets-src/images/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ORVALO_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvalo")
set(CPACK_PACKAGE_CONTACT "Orvalo <accounts@orvalo.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Learn a foreign language by listening and speaking")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The libraries come from dpkg-shlibdeps; the QML modules, the speech engine
# and the sound server are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORVALO_SHERPA_ONNX_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, xdg-utils, qt6-xdgdesktopportal-platformtheme")
include(CPack)
