# The leaderboard server's tests beyond the unit tests: the database tests again on a PostgreSQL
# server of their own.
set(WITH_POSTGRES ${CMAKE_CURRENT_SOURCE_DIR}/board/with_postgres.sh)
add_test(NAME board_db_postgres
  COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_db_test> --gtest_filter=*Postgres*)
set_tests_properties(board_db_postgres PROPERTIES LABELS "board;postgres" TIMEOUT 120)
