# vesmo-cli features on espeak-ng speech, compared with the numpy reference features.
execute_process(
  COMMAND ${CLI} features --fbank ${MODEL}/fbank.npz ${FIXTURES}/speech.wav ${OUT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vesmo-cli features failed: ${status}")
endif()
execute_process(
  COMMAND ${PYTHON} ${TOOLS}/compare_npy.py ${OUT} ${FIXTURES}/speech.feats.npy 1e-4
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "features differ from the reference")
endif()
