# Bad input: one line on standard error and a non-zero exit, for every command.
set(cases
  "npz|${MODEL}/engine.json"
  "npz|${MODEL}/missing.npz"
  "features|--fbank|${MODEL}/passes.npz|${MODEL}/engine.json|out.npy"
  "features|--fbank|${MODEL}/fbank.npz|${MODEL}/engine.json|out.npy"
  "decode|--spm|${MODEL}/engine.json|5"
  "decode|--spm|${MODEL}/spm.model|five")
foreach(line IN LISTS cases)
  string(REPLACE "|" " " shown "${line}")
  string(REPLACE "|" ";" args "${line}")
  execute_process(COMMAND ${CLI} ${args} RESULT_VARIABLE status ERROR_VARIABLE err
    OUTPUT_VARIABLE out)
  if(status EQUAL 0)
    message(FATAL_ERROR "vesmo-cli ${shown}: expected failure")
  endif()
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT count EQUAL 1 OR NOT err MATCHES "^vesmo-cli: ")
    message(FATAL_ERROR "vesmo-cli ${shown}: expected one error line, got:\n${err}")
  endif()
endforeach()
