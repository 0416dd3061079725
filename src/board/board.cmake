# The leaderboard server krestal-board: its modules (src/board/) as a library the tests link too,
# and its main. It re-simulates replays with the game's core, which holds the replay format too, and
# draws GIFs by running the replay tool: it links no Allegro.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(nlohmann_json REQUIRED)

file(GLOB BOARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/board/*.cpp)
add_library(krestal_board_lib STATIC ${BOARD_SOURCES})
target_compile_options(krestal_board_lib PRIVATE ${KRESTAL_WARNINGS})
target_link_libraries(krestal_board_lib PUBLIC krestal_core PkgConfig::HTTPLIB PkgConfig::SQLITE
                      PkgConfig::PQXX nlohmann_json::nlohmann_json Threads::Threads)
# Allegro's header, for the board and everything built on it, is one that stops the build: a header
# the board includes that pulls in Allegro fails to compile here instead of growing the server.
set(BOARD_NO_ALLEGRO_DIR ${CMAKE_BINARY_DIR}/board_no_allegro)
file(WRITE ${BOARD_NO_ALLEGRO_DIR}/allegro.h
     "#error \"the leaderboard server links no Allegro: this header pulls it in\"\n")
target_include_directories(krestal_board_lib BEFORE PUBLIC ${BOARD_NO_ALLEGRO_DIR})

add_executable(krestal-board src/tools/krestal_board.cpp)
target_compile_options(krestal-board PRIVATE ${KRESTAL_WARNINGS})
target_link_libraries(krestal-board PRIVATE krestal_board_lib)

# Nor does its link line take in Allegro through any library it links, even one whose symbols it never
# calls (the linker would drop that one silently): checked once the whole project is configured.
function(board_check_links_no_allegro target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "[Aa][Ll][Ll][Ee][Gg]" OR item MATCHES "^krestal_(lib|platform)$")
      message(FATAL_ERROR "${target} links ${item}: the leaderboard server links no Allegro")
    endif()
    if(TARGET ${item})
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libraries ${item} ${property})
        if(libraries)
          list(APPEND queue ${libraries})
        endif()
      endforeach()
    endif()
  endwhile()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL board_check_links_no_allegro krestal-board)

# krestal-replay's submit command talks to the board.
target_sources(krestal-replay PRIVATE ${CMAKE_SOURCE_DIR}/src/tools/replay_submit.cpp)
target_link_libraries(krestal-replay PRIVATE PkgConfig::HTTPLIB)
