# The leaderboard server as a system service: the program in the system's binary folder, its systemd
# unit, its settings (/etc/default/krestal-board, a conffile) and its manual page; and, in folders of
# its own so that it installs beside the game's package, the replay tool and the data set it draws
# GIFs with. All of it is the component board, packaged as krestal-board.
set(BOARD_LIBDIR ${CMAKE_INSTALL_LIBDIR}/krestal-board)       # the replay tool
set(BOARD_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/krestal-board) # the data set it draws with

configure_file(krestal-board.1.in ${DIST_OUT}/krestal-board.1 @ONLY)
add_custom_command(OUTPUT ${DIST_OUT}/krestal-board.1.gz
  COMMAND gzip -9nc ${DIST_OUT}/krestal-board.1 > ${DIST_OUT}/krestal-board.1.gz
  DEPENDS ${DIST_OUT}/krestal-board.1)
add_custom_target(board_manual_page ALL DEPENDS ${DIST_OUT}/krestal-board.1.gz)

install(TARGETS krestal-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT board)
install(FILES ${DIST_OUT}/krestal-board.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT board)
if(TARGET krestal-replay)
  install(TARGETS krestal-replay RUNTIME DESTINATION ${BOARD_LIBDIR} COMPONENT board)
endif()
install(DIRECTORY ${GAME_DIR}/data ${GAME_DIR}/characters DESTINATION ${BOARD_DATADIR} COMPONENT board)

# The unit names the installed programs by their whole paths, so it is written at install time, when
# the prefix is known (cpack installs under /usr, cmake --install under its --prefix). Settings live in
# /etc for the system's prefix, else below the prefix; an existing settings file is the
# administrator's and is left as it is.
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(prefix STREQUAL \"/usr\")
    set(etc /etc)
  else()
    set(etc \"\${prefix}/etc\")
  endif()
  set(KRESTAL_BOARD_PATH \"\${prefix}/${CMAKE_INSTALL_BINDIR}/krestal-board\")
  set(KRESTAL_BOARD_TOOL \"\${prefix}/${BOARD_LIBDIR}/krestal-replay\")
  set(KRESTAL_BOARD_GAME \"\${prefix}/${BOARD_DATADIR}\")
  set(KRESTAL_BOARD_DEFAULTS \"\${etc}/default/krestal-board\")
  set(unit \"\$ENV{DESTDIR}\${prefix}/lib/systemd/system/krestal-board.service\")
  message(STATUS \"Installing: \${unit}\")
  configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/krestal-board.service.in\" \"\${unit}\" @ONLY)
  set(defaults \"\$ENV{DESTDIR}\${KRESTAL_BOARD_DEFAULTS}\")
  if(NOT EXISTS \"\${defaults}\")
    message(STATUS \"Installing: \${defaults}\")
    configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/krestal-board.default\" \"\${defaults}\" COPYONLY)
  endif()
" COMPONENT board)

set(CPACK_DEBIAN_BOARD_PACKAGE_NAME krestal-board)
set(CPACK_DEBIAN_BOARD_PACKAGE_SECTION net)
set(CPACK_DEBIAN_BOARD_DESCRIPTION "leaderboard server for Krestal replays
The Krestal leaderboard server takes replays of Krestal games over HTTP, plays each again and ranks \
it by score, floor and combo only when the game really ends as its file says. It serves the tables \
as JSON and as a page, each entry with its replay file and an animated GIF. It runs as the systemd \
service krestal-board, set up in /etc/default/krestal-board, with an SQLite database in its state \
folder or a PostgreSQL database.")
# dpkg keeps an administrator's changes to the settings file across upgrades.
file(WRITE ${DIST_OUT}/board-control/conffiles "/etc/default/krestal-board\n")
set(CPACK_DEBIAN_BOARD_PACKAGE_CONTROL_EXTRA ${DIST_OUT}/board-control/conffiles)
