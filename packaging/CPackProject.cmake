# Read by cpack before it packs: the time stamps of every file and of the package itself are
# those of the last commit, unless SOURCE_DATE_EPOCH is given (as Debian's own builds give it),
# so that two builds of the same commit give the same package.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_program(MNEMOX_GIT git)
    if(MNEMOX_GIT)
        execute_process(COMMAND ${MNEMOX_GIT} -C ${CPACK_MNEMOX_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status ERROR_QUIET)
        if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${epoch})
        endif()
    endif()
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        message(WARNING "No SOURCE_DATE_EPOCH and no commit to take it from: the package's time stamps are today's")
    endif()
endif()
