# The leaderboard server's tests beyond the unit tests: the database tests again on a PostgreSQL
# server of their own.
set(WITH_POSTGRES ${CMAKE_CURRENT_SOURCE_DIR}/board/with_postgres.sh)
add_test(NAME board_db_postgres
  COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_db_test> --gtest_filter=*Postgres*)
set_tests_properties(board_db_postgres PROPERTIES LABELS "board;postgres" TIMEOUT 120)

# The real server over HTTP, on SQLite and on PostgreSQL.
add_executable(board_server_api board/server_api.cpp)
target_compile_options(board_server_api PRIVATE ${KRESTAL_WARNINGS})
target_include_directories(board_server_api PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(board_server_api PRIVATE krestal_board_lib GTest::gtest_main)
target_compile_definitions(board_server_api PRIVATE
  KRESTAL_BOARD="$<TARGET_FILE:krestal-board>" KRESTAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(board_server_api krestal-board)
add_test(NAME board_api_sqlite COMMAND board_server_api)
add_test(NAME board_api_postgres COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_server_api>)
set_tests_properties(board_api_sqlite PROPERTIES LABELS board TIMEOUT 300)
set_tests_properties(board_api_postgres PROPERTIES LABELS "board;postgres" TIMEOUT 300)
