# The Ogg decoder's fuzz target, built with clang's libFuzzer beside the game (never into it), and a
# brief run of it as a test from a seed corpus that oggenc makes. Without clang nothing here is built.
find_program(KRESTAL_CLANGXX NAMES clang++ clang++-14)
if(KRESTAL_CLANGXX)
  set(OGG_FUZZ ${CMAKE_BINARY_DIR}/fuzz/ogg_fuzz)
  set(OGG_FUZZ_SOURCES fuzz/ogg_fuzz.cpp src/content/ogg.cpp)
  execute_process(COMMAND pkg-config --cflags --libs allegro vorbisfile
                  OUTPUT_VARIABLE OGG_FUZZ_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(OGG_FUZZ_LIBS)
  add_custom_command(OUTPUT ${OGG_FUZZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${KRESTAL_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I src ${OGG_FUZZ_SOURCES} ${OGG_FUZZ_LIBS} -o ${OGG_FUZZ}
    DEPENDS ${OGG_FUZZ_SOURCES} src/content/ogg.h
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Building the Ogg decoder's fuzz target with clang")
  add_custom_target(ogg_fuzz ALL DEPENDS ${OGG_FUZZ})
  add_test(NAME fuzz_ogg_decoder
    COMMAND bash ${CMAKE_SOURCE_DIR}/fuzz/ogg_run.sh ${OGG_FUZZ} ${CMAKE_BINARY_DIR}/fuzz/ogg_work
            -max_total_time=15 -seed=1)
  set_tests_properties(fuzz_ogg_decoder PROPERTIES LABELS fuzz TIMEOUT 180)
endif()
