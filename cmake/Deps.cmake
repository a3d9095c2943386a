# Third-party libraries: on Windows with MSVC they come from vcpkg (vcpkg.json, through vcpkg's
# toolchain file); on Linux, all static, from Debian's packages or built from its sources.
if(MSVC)
  find_package(ZLIB REQUIRED)
  find_package(CURL CONFIG REQUIRED)
  find_package(jsoncpp CONFIG REQUIRED)
  find_path(NUDGE_STB_INC stb_image.h REQUIRED)
  add_library(nudge_zlib INTERFACE)
  target_link_libraries(nudge_zlib INTERFACE ZLIB::ZLIB)
  add_library(nudge_stb INTERFACE)
  target_include_directories(nudge_stb SYSTEM INTERFACE ${NUDGE_STB_INC})
  add_library(nudge_curl INTERFACE)
  target_link_libraries(nudge_curl INTERFACE CURL::libcurl)
  add_library(nudge_jsoncpp INTERFACE)
  if(TARGET JsonCpp::JsonCpp)
    target_link_libraries(nudge_jsoncpp INTERFACE JsonCpp::JsonCpp)
  else()
    target_link_libraries(nudge_jsoncpp INTERFACE jsoncpp_static)
  endif()
  if(NUDGE_BUILD_TESTS)
    find_package(GTest CONFIG REQUIRED)
    # The tests name GoogleTest's targets as the source build defines them.
    foreach(t gtest gtest_main gmock)
      add_library(${t} INTERFACE)
      target_link_libraries(${t} INTERFACE GTest::${t})
    endforeach()
  endif()
  return()
endif()

# The folder scripts/build-deps.sh builds into: its name carries a digest of the libraries' compile flags
# (scripts/deps-prefix.sh), so a build never links libraries made with other flags.
file(READ ${CMAKE_CURRENT_LIST_DIR}/deps-cflags.txt deps_cflags)
string(REGEX REPLACE "[ \n]+" " " deps_cflags "${deps_cflags}")
string(STRIP "${deps_cflags}" deps_cflags)
string(MD5 deps_key "${deps_cflags}")
string(SUBSTRING ${deps_key} 0 8 deps_key)
set(deps_prefix "$ENV{HOME}/.cache/nudgebox/deps/${NUDGE_TRIPLE}-${deps_key}")
if(NOT NUDGE_DEPS_PREFIX_DEFAULT STREQUAL deps_prefix)
  # A build folder configured before the flags changed follows them too.
  set(NUDGE_DEPS_PREFIX_DEFAULT "${deps_prefix}" CACHE INTERNAL "")
  set(NUDGE_DEPS_PREFIX "${deps_prefix}" CACHE PATH
      "Prefix holding libcurl and jsoncpp built for the target by scripts/build-deps.sh" FORCE)
endif()

find_library(NUDGE_ZLIB NAMES libz.a z REQUIRED)
find_path(NUDGE_ZLIB_INC zlib.h REQUIRED)
add_library(nudge_zlib INTERFACE)
target_link_libraries(nudge_zlib INTERFACE ${NUDGE_ZLIB})
target_include_directories(nudge_zlib INTERFACE ${NUDGE_ZLIB_INC})

# stb ships headers only; its folder alone goes on the include path.
add_library(nudge_stb INTERFACE)
target_include_directories(nudge_stb SYSTEM INTERFACE /usr/include/stb)

add_library(nudge_curl INTERFACE)
target_include_directories(nudge_curl SYSTEM INTERFACE ${NUDGE_DEPS_PREFIX}/include)
target_compile_definitions(nudge_curl INTERFACE CURL_STATICLIB)
# libcurl's random numbers through bcrypt.dll loaded on first use (services/CurlRandom.cpp), not imported.
add_library(nudge_curl_random STATIC ${PROJECT_SOURCE_DIR}/services/CurlRandom.cpp)
target_link_libraries(nudge_curl INTERFACE ${NUDGE_DEPS_PREFIX}/lib/libcurl.a nudge_curl_random ws2_32 crypt32
                      wldap32 advapi32)

add_library(nudge_jsoncpp INTERFACE)
target_include_directories(nudge_jsoncpp SYSTEM INTERFACE ${NUDGE_DEPS_PREFIX}/include)
target_link_libraries(nudge_jsoncpp INTERFACE ${NUDGE_DEPS_PREFIX}/lib/libjsoncpp.a)

if(NUDGE_BUILD_TESTS)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
