# Fails unless LIBRARY defines exactly the nine client exports as dynamic symbols and holds no
# static constructors of ours.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${dynamic}")
set(names)
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* " "" name "${line}")
    list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected TBP_Finalize TBP_GetName TBP_GetSpamScore TBP_GetStatus TBP_GetVersion TBP_Initialize TBP_NeedCOM
             TBP_NeedConfig TBP_Setup)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "exports are [${names}], expected [${expected}]")
endif()

execute_process(COMMAND nm ${LIBRARY} OUTPUT_VARIABLE all)
if(all MATCHES "_GLOBAL__sub_I_[^\n]*")
    message(FATAL_ERROR "static constructor in the library: ${CMAKE_MATCH_0}")
endif()
