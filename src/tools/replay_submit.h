#pragma once
// krestal-replay submit: sends replay files to a leaderboard server and prints each answer.

// `FILE... --server URL` (the arguments after "submit"). Exit 0 when every file was accepted, 1 when
// the board refused any, 2 when a file could not be read or the board not reached.
int replay_submit_main(int argc, char** argv);
