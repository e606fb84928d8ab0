# The configuration document built into the app. Its deployment settings are
# build options; ORVALO_CONFIG may name a replacement at run time.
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
