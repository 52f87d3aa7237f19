# cmake -DGULPER=<program> -DLIST=<shipped list> -DWORK=<scratch folder> -DSTAMP=<stamp> -P ShipPipelineList.cmake
#
# Runs the game headless for a few frames with an empty documents folder and no old list, then
# copies the list it saved to LIST. Without a Vulkan driver (or when the run fails) the list is
# written empty (its header only), which the game reads as "nothing to prewarm".
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/runtime)
file(CHMOD ${WORK}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(REMOVE ${LIST})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=${WORK}/runtime
          ${GULPER} --headless --frames 30 --data ${WORK}/data
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0 AND EXISTS ${WORK}/data/pipelineDB.bin)
  file(COPY_FILE ${WORK}/data/pipelineDB.bin ${LIST})
else()
  message(WARNING "The game could not run to list its pipelines (${result}); an empty list is shipped.\n${output}")
  # Magic 0x00D5CE50 and no groups, little-endian.
  execute_process(COMMAND sh -c "printf '\\120\\316\\325\\000\\000\\000\\000\\000' > '${LIST}'")
endif()
file(TOUCH ${STAMP})
