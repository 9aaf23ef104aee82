# cmake -DSEEDS=<dir> -DWORK=<dir> -DARTIFACTS=<dir> -P ResetCorpus.cmake
# Replaces WORK by a fresh copy of the seed files and empties ARTIFACTS, so a
# fuzz run starts from the committed seeds and never writes into them.
file(REMOVE_RECURSE "${WORK}" "${ARTIFACTS}")
file(MAKE_DIRECTORY "${WORK}" "${ARTIFACTS}")
file(GLOB seeds "${SEEDS}/*")
if(seeds)
    file(COPY ${seeds} DESTINATION "${WORK}")
endif()
