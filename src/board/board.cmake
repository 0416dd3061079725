# The leaderboard server krestal-board: its modules (src/board/) as a library the tests link too,
# and its main. It re-simulates replays with the game's own library.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SQLITE REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(nlohmann_json REQUIRED)

file(GLOB BOARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/board/*.cpp)
add_library(krestal_board_lib STATIC ${BOARD_SOURCES})
target_compile_options(krestal_board_lib PRIVATE ${KRESTAL_WARNINGS})
target_link_libraries(krestal_board_lib PUBLIC krestal_lib PkgConfig::HTTPLIB PkgConfig::SQLITE
                      PkgConfig::PQXX nlohmann_json::nlohmann_json Threads::Threads)

add_executable(krestal-board src/tools/krestal_board.cpp)
target_compile_options(krestal-board PRIVATE ${KRESTAL_WARNINGS})
target_link_libraries(krestal-board PRIVATE krestal_board_lib)

# krestal-replay's submit command talks to the board.
target_sources(krestal-replay PRIVATE ${CMAKE_SOURCE_DIR}/src/tools/replay_submit.cpp)
target_link_libraries(krestal-replay PRIVATE PkgConfig::HTTPLIB)
