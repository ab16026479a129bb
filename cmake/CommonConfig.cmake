# One place for build settings: every target of ours links fixtally_build_settings.
option(FIXTALLY_WERROR "Treat warnings as errors" ON)
option(FIXTALLY_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)

add_library(fixtally_build_settings INTERFACE)
target_compile_features(fixtally_build_settings INTERFACE cxx_std_20)
target_compile_options(fixtally_build_settings INTERFACE -Wall -Wextra)
if(FIXTALLY_WERROR)
  target_compile_options(fixtally_build_settings INTERFACE -Werror)
endif()
# A library is loaded at start only when a program calls into it: the login window should not wait
# for the workbook parsers, which only the reader child uses.
target_link_options(fixtally_build_settings INTERFACE LINKER:--as-needed)
target_compile_definitions(fixtally_build_settings INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_URL_CAST_FROM_STRING)
if(FIXTALLY_SANITIZE)
  target_compile_options(fixtally_build_settings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Linked at a fixed address: a position-independent executable of this build carries about a
  # million relocations, which every test process (one per test) would apply at its start.
  target_link_options(fixtally_build_settings INTERFACE -fsanitize=address,undefined
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# `cmake --build build --target format` rewrites our sources with .clang-format.
find_program(CLANG_FORMAT_EXE NAMES clang-format)
if(CLANG_FORMAT_EXE)
  file(GLOB_RECURSE FIXTALLY_FORMAT_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/core/*.[ch]* ${CMAKE_SOURCE_DIR}/records/*.[ch]*
    ${CMAKE_SOURCE_DIR}/controls/*.[ch]* ${CMAKE_SOURCE_DIR}/maintenance/*.[ch]*
    ${CMAKE_SOURCE_DIR}/platform/*.[ch]* ${CMAKE_SOURCE_DIR}/tests/*.[ch]*)
  add_custom_target(format COMMAND ${CLANG_FORMAT_EXE} -i ${FIXTALLY_FORMAT_SOURCES}
    COMMENT "Formatting the sources")
endif()
