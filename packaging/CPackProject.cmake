# Read by cpack before it packs: the time stamps of every file and of the package itself are
# those of the last commit, unless SOURCE_DATE_EPOCH is given (as Debian's own builds give it),
# so that two builds of the same commit give the same package. Where git gives no commit (a tree
# without .git, a checkout that git refuses to read because another user owns it) they are the
# release's date, noon UTC, and a line starting "mnemox:" says so, which tools/package.sh shows.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(why "git is not installed")
    find_program(MNEMOX_GIT git)
    if(MNEMOX_GIT)
        execute_process(COMMAND ${MNEMOX_GIT} -C ${CPACK_MNEMOX_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE status)
        if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
            set(ENV{SOURCE_DATE_EPOCH} ${epoch})
        else()
            string(REGEX REPLACE "\n.*" "" why "${error}")
            string(REGEX REPLACE "^fatal: " "" why "${why}")
        endif()
    endif()
    if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        execute_process(COMMAND date -u -d "${CPACK_MNEMOX_RELEASE_DATE} 12:00" +%s
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(ENV{SOURCE_DATE_EPOCH} ${epoch})
        message(STATUS "mnemox: no commit to date the package by (${why}): its time stamps are the release's date, "
                       "${CPACK_MNEMOX_RELEASE_DATE} 12:00 UTC")
    endif()
endif()
