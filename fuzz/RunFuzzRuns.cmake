# A fuzz run of a fixed number of inputs from a fixed seed (wb_add_fuzz RUNS): the working
# corpus starts empty, so that what earlier runs found there does not change which inputs
# this run tries. Inputs worth keeping go among its seeds, which every run replays;
# slow ones (SLOW) are replayed once each but not fuzzed on, since nearly every input made
# from them is as slow and the run would try little else.
# -DFUZZER=<program> -DCORPUS=<working folder> -DSEEDS=<seed folder> -DSLOW=<seed folder>
# -DARGS=<libFuzzer options, without -runs> -DRUNS=<inputs>
set(ENV{QT_QPA_PLATFORM} offscreen)
file(GLOB slow LIST_DIRECTORIES false "${SLOW}/*")
if(slow)
  list(SORT slow)
  execute_process(COMMAND "${FUZZER}" ${ARGS} ${slow} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed on a slow seed: ${result}")
  endif()
endif()
file(REMOVE_RECURSE "${CORPUS}")
file(MAKE_DIRECTORY "${CORPUS}")
execute_process(COMMAND "${FUZZER}" ${ARGS} -seed=1 -runs=${RUNS} "${CORPUS}" "${SEEDS}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed: ${result}")
endif()
