# Runs the data-set generator again into a scratch folder and compares its output with the built
# game folder byte for byte: the same generator must give the same data on every build.
# Arguments: -DDATAGEN= -DDAT_TOOL= -DGAME_DIR= -DPASSWORD= -DSCRATCH=
file(REMOVE_RECURSE ${SCRATCH})
foreach(mode graphics sounds hopkin)
  execute_process(COMMAND ${DATAGEN} ${mode} ${SCRATCH}/game ${SCRATCH}/work-${mode} ${DAT_TOOL} ${PASSWORD}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the generator failed in ${mode} mode")
  endif()
endforeach()
set(files data/data.dat data/sfx13.dat)
foreach(name gorvin.pcx gorvin_the_trekkel.txt greeting.wav edge.wav pause.wav death.wav
             jumplo.wav jumpmed.wav jumphi.wav)
  list(APPEND files characters/gorvin_the_trekkel/${name})
endforeach()
list(APPEND files characters/pimsa_the_hopkin/pimsa.dat characters/pimsa_the_hopkin/pimsa_the_hopkin.txt)
foreach(f ${files})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${GAME_DIR}/${f} ${SCRATCH}/game/${f}
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${f} differs between two runs of the generator")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
