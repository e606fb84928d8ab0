# The installed asset folder beside the executables: build/bin/assets/.
# Lessons are copied, pictures rendered from their vector sources, the
# certificate authority copied from Debian's ca-certificates and the
# voice-activity weights from assets/silero-vad/.
set(ORVALO_ASSETS_OUT ${CMAKE_BINARY_DIR}/bin/assets)

file(GLOB picture_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets-src/images/*.svg)
set(picture_outputs ${ORVALO_ASSETS_OUT}/images/icon1024.png ${ORVALO_ASSETS_OUT}/images/app_icon.png)
foreach(source IN LISTS picture_sources)
    get_filename_component(name ${source} NAME_WE)
    if(name MATCHES "^good_job_")
        list(APPEND picture_outputs ${ORVALO_ASSETS_OUT}/images/good_job_slices/${name}.png)
    endif()
endforeach()
add_custom_command(
    OUTPUT ${picture_outputs}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/render-images.sh
            ${CMAKE_SOURCE_DIR}/assets-src/images ${ORVALO_ASSETS_OUT}/images
    DEPENDS ${picture_sources} ${CMAKE_SOURCE_DIR}/scripts/render-images.sh
    COMMENT "Rendering pictures")

set(ORVALO_CA_SOURCE /usr/share/ca-certificates/mozilla/Amazon_Root_CA_1.crt)
if(NOT EXISTS ${ORVALO_CA_SOURCE})
    message(FATAL_ERROR "${ORVALO_CA_SOURCE} not found; run scripts/setup.sh (ca-certificates)")
endif()
add_custom_command(
    OUTPUT ${ORVALO_ASSETS_OUT}/ca/AmazonRootCA1.pem
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVALO_CA_SOURCE} ${ORVALO_ASSETS_OUT}/ca/AmazonRootCA1.pem
    DEPENDS ${ORVALO_CA_SOURCE})

# The Silero voice-activity weights, installed into assets/ by scripts/setup.sh.
set(ORVALO_VAD_SOURCE ${CMAKE_SOURCE_DIR}/assets/silero-vad/silero_vad.onnx)
if(NOT EXISTS ${ORVALO_VAD_SOURCE})
    message(FATAL_ERROR "${ORVALO_VAD_SOURCE} not found; run scripts/setup.sh")
endif()
add_custom_command(
    OUTPUT ${ORVALO_ASSETS_OUT}/silero-vad/silero_vad.onnx ${ORVALO_ASSETS_OUT}/silero-vad/LICENSE
    COMMAND ${CMAKE_COMMAND} -E copy ${ORVALO_VAD_SOURCE} ${CMAKE_SOURCE_DIR}/assets/silero-vad/LICENSE
            ${ORVALO_ASSETS_OUT}/silero-vad/
    DEPENDS ${ORVALO_VAD_SOURCE})

# Lessons are mirrored on every build so removed files disappear too.
add_custom_target(orvalo_assets ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ORVALO_ASSETS_OUT}/lessons
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/assets/lessons
            ${ORVALO_ASSETS_OUT}/lessons
    DEPENDS ${picture_outputs} ${ORVALO_ASSETS_OUT}/ca/AmazonRootCA1.pem
            ${ORVALO_ASSETS_OUT}/silero-vad/silero_vad.onnx
    COMMENT "Installing assets")

# The licence and the notices of what we ship from others go with the programs.
add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/bin/LICENSE ${CMAKE_BINARY_DIR}/bin/THIRD_PARTY_NOTICES.md
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md
            ${CMAKE_BINARY_DIR}/bin/
    DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/THIRD_PARTY_NOTICES.md)
add_custom_target(orvalo_notices ALL
    DEPENDS ${CMAKE_BINARY_DIR}/bin/LICENSE ${CMAKE_BINARY_DIR}/bin/THIRD_PARTY_NOTICES.md)
