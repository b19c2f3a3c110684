# Settings of the build shared by the framework and its tools.
#
# The content keys are settings of the build, shared by the framework (which deciphers bundles) and
# this tool (which enciphers them): content enciphered with other values needs the same ones here.
set(VOSSA_BUNDLE_KEY_SEED "vossa-bundles-general-key-seed-1" CACHE STRING
    "Seed of the general bundle key (32 printable ASCII characters)")
set(VOSSA_LUA_KEY_SEED "vossa-bundles-script-key-seed-01" CACHE STRING
    "Seed of the script bundle key (32 printable ASCII characters)")
set(VOSSA_TRAILER_NAME_XOR "0x5A" CACHE STRING
    "The one-byte constant that enciphered bundles XOR their stored file name with")

foreach(_seed VOSSA_BUNDLE_KEY_SEED VOSSA_LUA_KEY_SEED)
  string(LENGTH "${${_seed}}" _seed_length)
  if(NOT _seed_length EQUAL 32 OR NOT "${${_seed}}" MATCHES "^[ -~]+$" OR "${${_seed}}" MATCHES "[\"\\]")
    message(FATAL_ERROR "${_seed} must be 32 printable ASCII characters without quotes or backslashes")
  endif()
endforeach()
if(NOT VOSSA_TRAILER_NAME_XOR MATCHES "^0x[0-9A-Fa-f][0-9A-Fa-f]?$")
  message(FATAL_ERROR "VOSSA_TRAILER_NAME_XOR must be one byte in hexadecimal (0x5A)")
endif()

add_library(vossa_content_settings INTERFACE)
target_compile_definitions(vossa_content_settings INTERFACE
  VOSSA_BUNDLE_KEY_SEED="${VOSSA_BUNDLE_KEY_SEED}" VOSSA_LUA_KEY_SEED="${VOSSA_LUA_KEY_SEED}"
  VOSSA_TRAILER_NAME_XOR=${VOSSA_TRAILER_NAME_XOR})


# The page NetworkTest.GetExternalIP reads the caller's public IPv4 address from (scripts may
# change it at run time); any plain-HTTP page that shows the address in its text.
set(VOSSA_IP_QUERY_URL "http://checkip.amazonaws.com/" CACHE STRING
    "Default page of the external-address check")
if(NOT VOSSA_IP_QUERY_URL MATCHES "^https?://[^\"\\ ]+$")
  message(FATAL_ERROR "VOSSA_IP_QUERY_URL must be an http or https URL without quotes, backslashes or spaces")
endif()
add_library(vossa_net_settings INTERFACE)
target_compile_definitions(vossa_net_settings INTERFACE VOSSA_IP_QUERY_URL="${VOSSA_IP_QUERY_URL}")
# The developer panels (the download test panel) are left out of distribution builds.
option(VOSSA_DEVELOPER_PANELS "Build the developer panels; off for distribution builds" ON)
set(VOSSA_TEST_DOWNLOAD_SERVER "http://127.0.0.1:8080/share/test/update/" CACHE STRING
    "The content server the download test panel downloads from")
add_library(vossa_ui_settings INTERFACE)
target_compile_definitions(vossa_ui_settings INTERFACE
  VOSSA_DEVELOPER_PANELS=$<BOOL:${VOSSA_DEVELOPER_PANELS}> VOSSA_TEST_DOWNLOAD_SERVER="${VOSSA_TEST_DOWNLOAD_SERVER}")

# The developers' text cipher (AESHelper): its AES-128 key, 16 printable ASCII characters.
set(VOSSA_AES_KEY "VossaAesKey16Chr" CACHE STRING "Key of the developers' text cipher (16 printable ASCII characters)")
string(LENGTH "${VOSSA_AES_KEY}" _aes_key_length)
if(NOT _aes_key_length EQUAL 16 OR NOT "${VOSSA_AES_KEY}" MATCHES "^[ -~]+$" OR "${VOSSA_AES_KEY}" MATCHES "[\"\\]")
  message(FATAL_ERROR "VOSSA_AES_KEY must be 16 printable ASCII characters without quotes or backslashes")
endif()
add_library(vossa_core_settings INTERFACE)
target_compile_definitions(vossa_core_settings INTERFACE VOSSA_AES_KEY="${VOSSA_AES_KEY}")
