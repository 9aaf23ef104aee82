# Whether Qt's private API is there as the input gate's door in front of Qt's window system
# handling uses it (InputGateWindowSystem.cpp), against the Qt that find_package found: the door
# itself compiles against Qt6::GuiPrivate, and a program that installs and removes a window
# system event handler of its own, overriding its sendEvent, links. Private API comes with no
# promise from one Qt release to the next (docs/qt-private-api.md), so this is asked of every Qt
# the program is configured with; the answer is kept until the Qt, the compiler or the door
# changes.
include_guard(GLOBAL)

function(mnemox_check_qt_private result)
    set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    set(door ${here}/InputGateWindowSystem.cpp)
    set(key "${Qt6_VERSION};${Qt6_DIR};${CMAKE_CXX_COMPILER};${CMAKE_CXX_COMPILER_VERSION};${CMAKE_CXX_FLAGS}")
    foreach(file IN ITEMS ${door} ${here}/InputGateDoor.h ${here}/InputGate.h ${here}/Modal.h ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
        file(SHA256 ${file} hash)
        string(APPEND key ";${hash}")
    endforeach()
    string(SHA256 key "${key}")
    if(DEFINED CACHE{MNEMOX_QT_PRIVATE_WORKS} AND "$CACHE{MNEMOX_QT_PRIVATE_CHECKED}" STREQUAL key)
        set(${result} $CACHE{MNEMOX_QT_PRIVATE_WORKS} PARENT_SCOPE)
        return()
    endif()

    message(CHECK_START "Checking Qt ${Qt6_VERSION}'s private window system API as the input gate uses it")
    set(log ${CMAKE_BINARY_DIR}/CMakeFiles/mnemox-qt-private-check.log)
    # The door as it is built into the program, compiled alone.
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    try_compile(compiles
        SOURCES ${door}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${here}"
        LINK_LIBRARIES Qt6::GuiPrivate Qt6::Widgets
        CXX_STANDARD ${CMAKE_CXX_STANDARD}
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF
        NO_CACHE
        OUTPUT_VARIABLE compile_output)
    set(works ${compiles})
    set(link_output "")
    if(compiles)
        # What the door needs of Qt's library, linked.
        set(CMAKE_TRY_COMPILE_TARGET_TYPE EXECUTABLE)
        try_compile(links
            SOURCE_FROM_CONTENT handler.cpp [=[
#include <QGuiApplication>
#include <qpa/qwindowsysteminterface_p.h>

class Handler : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override
    {
        return QWindowSystemEventHandler::sendEvent(event);
    }
};

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    Handler handler;
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handler);
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(&handler);
    return 0;
}
]=]
            LINK_LIBRARIES Qt6::GuiPrivate
            CXX_STANDARD ${CMAKE_CXX_STANDARD}
            CXX_STANDARD_REQUIRED ON
            CXX_EXTENSIONS OFF
            NO_CACHE
            OUTPUT_VARIABLE link_output)
        set(works ${links})
    endif()
    file(WRITE ${log} "${compile_output}\n${link_output}")
    if(works)
        set(works ON)
        message(CHECK_PASS "yes")
    else()
        set(works OFF)
        message(CHECK_FAIL "no")
        message(WARNING "Qt ${Qt6_VERSION}'s private window system API does not build as the input gate's door "
                        "uses it (${log}); the gate is built on Qt's public API instead, with the differences "
                        "docs/qt-private-api.md tells.")
    endif()
    set(MNEMOX_QT_PRIVATE_WORKS ${works} CACHE INTERNAL "Qt's private API builds as the input gate uses it")
    set(MNEMOX_QT_PRIVATE_CHECKED ${key} CACHE INTERNAL "What the private API check was made with")
    set(${result} ${works} PARENT_SCOPE)
endfunction()
