# Records one of the sample tree's attract demos by running the game's own
# race headless: mkdata writes a tree into TREE, racerun runs the race on it
# with the pad script PADS and the race set-up in ARGS, and writes the demo
# file, which goes to OUT. Run with cmake -P by the sample_demos target.
# EMULATOR, when given, is the command (a list) that runs the target
# machine's programs in a cross build; both programs run through it.
foreach(var MKDATA RACERUN TREE PADS ARGS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "record_demo.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${TREE}")
file(MAKE_DIRECTORY "${TREE}")
# The tree's own recorded demos are the ones being made: mkdata's notice that
# they are missing is not wanted here.
execute_process(COMMAND ${EMULATOR} "${MKDATA}" "${TREE}" RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkdata could not write the tree for ${OUT}:\n${errors}")
endif()
string(REPLACE " " ";" args "${ARGS}")
execute_process(COMMAND ${EMULATOR} "${RACERUN}" ${args} --pads "${PADS}" --record recorded.dem
                WORKING_DIRECTORY "${TREE}" RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT EXISTS "${TREE}/recorded.dem")
  message(FATAL_ERROR "racerun could not record ${OUT}:\n${errors}")
endif()
get_filename_component(folder "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(RENAME "${TREE}/recorded.dem" "${OUT}")
file(REMOVE_RECURSE "${TREE}")
