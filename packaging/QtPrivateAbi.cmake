# mnemox_qt_private_abi(<variable>): sets <variable> to the relation on Qt's private ABI that the
# Debian package of the Qt Core library found here provides, such as "qt6-base-abi (= 6.4.2)",
# read from the package itself (dpkg-query): Debian renames that virtual package now and then,
# and gives it the Qt release's version, which the program built on private API needs exactly.
function(mnemox_qt_private_abi variable)
    get_target_property(core Qt6::Core LOCATION)
    file(REAL_PATH "${core}" core)
    find_program(MNEMOX_DPKG_QUERY dpkg-query REQUIRED)
    # With a merged /usr, dpkg may know the library by its path under /lib.
    string(REGEX REPLACE "^/usr/lib/" "/lib/" core_under_lib "${core}")
    execute_process(COMMAND ${MNEMOX_DPKG_QUERY} -S ${core} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
        execute_process(COMMAND ${MNEMOX_DPKG_QUERY} -S ${core_under_lib} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    endif()
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+(:[a-z0-9-]+)?): ")
        message(FATAL_ERROR "packaging: no Debian package owns ${core}, the Qt Core library the program is built "
                            "with on Qt's private API; the package cannot say which Qt it needs")
    endif()
    set(package ${CMAKE_MATCH_1})
    execute_process(COMMAND ${MNEMOX_DPKG_QUERY} -W -f=\${Provides} ${package}
                    OUTPUT_VARIABLE provides COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "qt6-base(-private)?-abi \\(= [^)]+\\)" abi "${provides}")
    list(LENGTH abi count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "packaging: ${package} provides no one Qt private ABI (it provides: ${provides})")
    endif()
    message(STATUS "Package: asks for ${abi}, which ${package} provides")
    set(${variable} ${abi} PARENT_SCOPE)
endfunction()
