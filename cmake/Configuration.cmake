# The configuration document built into the app. Its deployment settings are
# build options; a configuration file may replace it at run time (ORVALO_CONFIG,
# or orvalo/orvalo-config.json in the user's or the system's configuration folder).
# ORVALO_LOCAL_SERVER: the app starts its own orvalo-server on SQLite in the
# user's data folder instead of using the hosted service. Off for development
# (scripts/run.sh and the tests run their own server); the desktop package turns it on.
option(ORVALO_LOCAL_SERVER "Built-in configuration: the app starts its own orvalo-server" OFF)
if(ORVALO_LOCAL_SERVER)
    set(ORVALO_LOCAL_SERVER_JSON true)
else()
    set(ORVALO_LOCAL_SERVER_JSON false)
endif()
set(ORVALO_AWS_REGION "eu-west-1" CACHE STRING "Region of the identity service and the API")
set(ORVALO_USER_POOL_ID "eu-west-1_orvalo" CACHE STRING "Identity user pool id")
set(ORVALO_USER_POOL_CLIENT_ID "orvalodesktop" CACHE STRING "Identity app client id")
set(ORVALO_IDENTITY_POOL_ID "eu-west-1:00000000-0000-0000-0000-000000000000" CACHE STRING
    "Identity pool id")
set(ORVALO_AUTH_DOMAIN "orvalo.auth.eu-west-1.amazoncognito.com" CACHE STRING "Hosted sign-in domain")
set(ORVALO_API_URL "https://orvalo.execute-api.eu-west-1.amazonaws.com/ov-main" CACHE STRING
    "Base address of the ov-main REST API (ends in the stage path)")
set(ORVALO_UPGRADE_REQUEST_EMAIL "accounts@orvalo.app" CACHE STRING
    "Where users ask by e-mail for a larger account")
set(ORVALO_USER_POOL_ENDPOINT "" CACHE STRING "User pool endpoint; empty for the hosted service")
set(ORVALO_IDENTITY_POOL_ENDPOINT "" CACHE STRING "Identity pool endpoint; empty for the hosted service")

configure_file(${CMAKE_SOURCE_DIR}/config/orvalo-config.json.in
               ${CMAKE_BINARY_DIR}/generated/orvalo-config.json @ONLY)
file(READ ${CMAKE_BINARY_DIR}/generated/orvalo-config.json ORVALO_CONFIG_TEXT)
configure_file(${CMAKE_SOURCE_DIR}/config/BuiltInConfiguration.cpp.in
               ${CMAKE_BINARY_DIR}/generated/BuiltInConfiguration.cpp @ONLY)

# Where the installed program finds orvalo-server, relative to its own folder:
# cmake/Desktop.cmake installs the program in lib/orvalo, server/ the server in bin.
include(GNUInstallDirs)
file(RELATIVE_PATH ORVALO_SERVER_DIR_FROM_PROGRAM /lib/orvalo /${CMAKE_INSTALL_BINDIR})

# A commented sample for pointing the app at a shared server, in the desktop package.
install(FILES ${CMAKE_SOURCE_DIR}/config/orvalo-config.sample.json
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvalo/examples)
