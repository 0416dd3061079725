# The server links no Allegro, not even through a library it links.
add_test(NAME board_links_no_allegro
  COMMAND sh -c "libs=$(ldd \"$1\") || exit 1; if echo \"$libs\" | grep -i alleg; then exit 1; fi" ldd
          $<TARGET_FILE:krestal-board>)
set_tests_properties(board_links_no_allegro PROPERTIES LABELS "board;unit")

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
# The GIFs it asks for are drawn by the replay tool. The ThreadSanitizer build leaves the tool (and the
# whole game) out: its tests ask for no GIF.
if(NOT KRESTAL_TSAN)
  add_dependencies(board_server_api krestal-replay)
endif()
# On SQLite it is labelled api too: the address-sanitizer run of scripts/test.sh takes it with the unit tests.
add_test(NAME board_api_sqlite COMMAND board_server_api)
add_test(NAME board_api_postgres COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_server_api>)
set_tests_properties(board_api_sqlite PROPERTIES LABELS "board;api" TIMEOUT 300)
set_tests_properties(board_api_postgres PROPERTIES LABELS "board;postgres" TIMEOUT 300)
# Under ThreadSanitizer (label tsan, in a KRESTAL_TSAN build): the tests where several clients submit at
# once, identical games and different ones, and the one whose connections go from the front to the
# answering threads and back, request after request, with the server and the test stopping at the
# first race.
# The HTTP, SQLite and C++ libraries come uninstrumented: the sanitizer sees their copies through its
# interceptors but none of their own synchronisation, so only races in the board's code are reported.
if(KRESTAL_TSAN)
  add_test(NAME board_api_tsan COMMAND board_server_api
    --gtest_filter=BoardApi.SubmissionsSentAtOnceAreJudgedOnceEach:BoardApi.AFullQueueIsAnswered503WithRetryAfter:BoardApi.ConnectionsAreCappedPerAddressAndInRequests)
  set_tests_properties(board_api_tsan PROPERTIES LABELS tsan TIMEOUT 300
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 ignore_noninstrumented_modules=1")
endif()

# A program that starts the real server and puts it under load (tests/board/NAME.cpp).
function(board_load_program name)
  add_executable(${name} board/${name}.cpp)
  target_compile_options(${name} PRIVATE ${KRESTAL_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE krestal_board_lib)
  target_compile_definitions(${name} PRIVATE KRESTAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${name} krestal-board)
endfunction()

# Load over loopback: a short run in every test run; on request (label load, on SQLite and on
# PostgreSQL) 10,000 submissions of games of two minutes or more from 50 clients.
board_load_program(board_load)
add_test(NAME board_load_short COMMAND board_load $<TARGET_FILE:krestal-board> 300 20)
set_tests_properties(board_load_short PROPERTIES LABELS board TIMEOUT 300)
add_test(NAME board_load_sqlite COMMAND board_load $<TARGET_FILE:krestal-board> 10000 50 120)
add_test(NAME board_load_postgres COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_load> $<TARGET_FILE:krestal-board> 10000 50 120)
set_tests_properties(board_load_sqlite board_load_postgres PROPERTIES LABELS load TIMEOUT 1800)

# The site in headless Chromium (label browser; Chromium is not installed by setup.sh).
add_test(NAME board_page_browser
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/board/page_browser.sh $<TARGET_FILE:krestal-board>
          ${CMAKE_SOURCE_DIR}/tests/replays/script_name.krp ${CMAKE_BINARY_DIR}/board-site)
set_tests_properties(board_page_browser PROPERTIES LABELS browser TIMEOUT 120)

# Slow clients: hundreds of connections trickling a byte a second from addresses of their own while an
# ordinary client is served. A short run in every test run; on request (label load) a long one that
# holds the answers to the goal of 99 in 100 within 100 ms.
board_load_program(board_trickle)
add_test(NAME board_trickle_short COMMAND board_trickle $<TARGET_FILE:krestal-board> 300 4)
set_tests_properties(board_trickle_short PROPERTIES LABELS board TIMEOUT 120)
add_test(NAME board_trickle_long COMMAND board_trickle $<TARGET_FILE:krestal-board> 1000 30 100)
set_tests_properties(board_trickle_long PROPERTIES LABELS load TIMEOUT 300)

# The server's Debian package installed on this machine and started as its unit starts it (label
# package; root only, it purges the package after).
add_test(NAME board_package
  COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/board_install.sh ${CMAKE_BINARY_DIR}
          ${CMAKE_SOURCE_DIR}/tests/replays/golden_game.krp)
set_tests_properties(board_package PROPERTIES LABELS package TIMEOUT 300 SKIP_RETURN_CODE 77 RESOURCE_LOCK dpkg)

# Export and import through a PostgreSQL database: SQLite to PostgreSQL and back.
add_test(NAME board_archive_postgres
  COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_archive_test> --gtest_filter=*OutAndIn*)
set_tests_properties(board_archive_postgres PROPERTIES LABELS "board;postgres" TIMEOUT 120)

# The server killed with SIGKILL in the middle of a load run and started again: every game answered 201
# is there. A short run in every test run; on request (label load) 10,000 games from 50 clients, on
# SQLite and PostgreSQL.
board_load_program(board_kill)
add_test(NAME board_kill_short COMMAND board_kill $<TARGET_FILE:krestal-board> 400 8)
set_tests_properties(board_kill_short PROPERTIES LABELS board TIMEOUT 300)
add_test(NAME board_kill_sqlite COMMAND board_kill $<TARGET_FILE:krestal-board> 10000 50)
add_test(NAME board_kill_postgres COMMAND bash ${WITH_POSTGRES} $<TARGET_FILE:board_kill> $<TARGET_FILE:krestal-board> 10000 50)
set_tests_properties(board_kill_sqlite board_kill_postgres PROPERTIES LABELS load TIMEOUT 1800)

# Three boards on one PostgreSQL database behind nginx, set up by dist/'s example (label load): 10,000
# submissions from 50 clients spread over them, every table read from each board.
add_test(NAME board_scale_out
  COMMAND bash ${WITH_POSTGRES} bash ${CMAKE_CURRENT_SOURCE_DIR}/board/scale_out.sh $<TARGET_FILE:krestal-board>
          $<TARGET_FILE:board_load> ${CMAKE_SOURCE_DIR}/dist/krestal-board.nginx.conf 10000 50 3)
set_tests_properties(board_scale_out PROPERTIES LABELS load TIMEOUT 1800 SKIP_RETURN_CODE 77)
