# Orvalo as an installable Linux desktop program:
#   lib/orvalo/             orvalo_team and orvalo-asr-worker
#   lib/orvalo/libraries/   app.so and the sherpa-onnx libraries
#   bin/orvalo              a link to lib/orvalo/orvalo_team
#   share/orvalo/           the assets (without the downloaded recognition model)
#   share/applications, share/metainfo, share/icons/hicolor
# in the orvalo package (cmake/Packaging.cmake).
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

# lib/orvalo whatever the platform's library folder: the program finds its
# assets at ../../share/orvalo. The libraries are a folder deeper because
# CPack's Debian generator calls ldconfig in the maintainer scripts for any
# library whose folder or that folder's parent is /usr/lib, which private
# libraries do not need.
set(orvalo_libdir lib/orvalo)
set_target_properties(orvalo_team orvalo-asr-worker PROPERTIES INSTALL_RPATH "$ORIGIN/libraries")
set_target_properties(app PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS orvalo_team orvalo-asr-worker RUNTIME DESTINATION ${orvalo_libdir})
install(TARGETS app LIBRARY DESTINATION ${orvalo_libdir}/libraries)
install(FILES ${SHERPA_ONNX_C_API_LIBRARY} ${ONNXRUNTIME_LIBRARY} DESTINATION ${orvalo_libdir}/libraries)
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${orvalo_libdir}/orvalo_team
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvalo\" SYMBOLIC)")
# The voice-activity weights' licence is in the copyright file (cmake/Packaging.cmake).
install(DIRECTORY ${ORVALO_ASSETS_OUT} DESTINATION ${CMAKE_INSTALL_DATADIR}/orvalo
        PATTERN sherpa-onnx-whisper-base EXCLUDE PATTERN LICENSE EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/host/linux/${ORVALO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVALO_DESKTOP_OUT}/${ORVALO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ORVALO_DESKTOP_OUT}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets-src/images/app_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ORVALO_APP_ID}.svg)
