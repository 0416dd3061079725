# The replay loader's fuzz target, built with clang's libFuzzer beside the game (never into it), and
# a brief run of it as a test. Without clang and its fuzzer runtime nothing here is built.
find_program(KRESTAL_CLANGXX NAMES clang++ clang++-14)
if(KRESTAL_CLANGXX AND NOT DEFINED KRESTAL_CLANG_FUZZER_WORKS)
  set(probe ${CMAKE_BINARY_DIR}/fuzz_probe.cpp)
  file(WRITE ${probe} "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
  execute_process(COMMAND ${KRESTAL_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe} -o ${probe}.out
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(KRESTAL_CLANG_FUZZER_WORKS ON CACHE INTERNAL "clang can build libFuzzer targets")
  else()
    set(KRESTAL_CLANG_FUZZER_WORKS OFF CACHE INTERNAL "clang can build libFuzzer targets")
    message(STATUS "clang cannot build libFuzzer targets: the replay loader's fuzz target is left out")
  endif()
endif()
if(KRESTAL_CLANGXX AND KRESTAL_CLANG_FUZZER_WORKS)
  set(REPLAY_FUZZ ${CMAKE_BINARY_DIR}/fuzz/replay_load_fuzz)
  set(REPLAY_FUZZ_SOURCES fuzz/replay_load_fuzz.cpp src/replay/replay_file.cpp src/core/replay.cpp src/shell/files.cpp)
  add_custom_command(OUTPUT ${REPLAY_FUZZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${KRESTAL_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I src ${REPLAY_FUZZ_SOURCES} -o ${REPLAY_FUZZ}
    DEPENDS ${REPLAY_FUZZ_SOURCES} src/replay/replay_file.h src/core/replay.h src/shell/files.h src/persist/bytes.h
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building the replay loader's fuzz target with clang")
  add_custom_target(replay_load_fuzz ALL DEPENDS ${REPLAY_FUZZ})
  add_test(NAME fuzz_replay_load COMMAND ${REPLAY_FUZZ} -runs=100000 -max_len=2048 -seed=1)
  set_tests_properties(fuzz_replay_load PROPERTIES LABELS fuzz TIMEOUT 300)
endif()
