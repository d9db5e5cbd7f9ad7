# Build helpers shared by every subsystem folder.

# Files added to a globbed folder re-run cmake, but moc (with Ninja) only
# looks again at the sources it saw before; forget its timestamp whenever the
# list of sources changes, so it scans them all anew.
function(pellam_autogen_on_glob target files)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${files}")
    file(WRITE ${list_file} "${files}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# One static library per folder. Files whose names start with frm_, dlg_,
# gui_ or MDI (windows and what builds them) go into a second library
# NAME_gui that links the widgets; the rest
# stays GUI-free (Qt Core and Sql only).
function(pellam_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;GUI_DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(core_src)
  set(gui_src)
  foreach(f ${all})
    get_filename_component(base ${f} NAME)
    if(base MATCHES "^(frm_|dlg_|gui_|MDI)")
      list(APPEND gui_src ${f})
    else()
      list(APPEND core_src ${f})
    endif()
  endforeach()
  add_library(${name} STATIC ${core_src})
  pellam_autogen_on_glob(${name} "${core_src}")
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Sql ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_core.h)
  if(gui_src)
    add_library(${name}_gui STATIC ${gui_src})
    pellam_autogen_on_glob(${name}_gui "${gui_src}")
    target_include_directories(${name}_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_gui PUBLIC ${name} Qt6::Widgets Qt6::PrintSupport ${ARG_GUI_DEPS})
    target_precompile_headers(${name}_gui PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_gui.h)
  endif()
endfunction()

# One test executable per tests/<folder>: every tst_*.cpp in it is one suite,
# registered with ctest by its file name. A suite whose source holds
# PELLAM_DB_TEST runs twice, once on SQLite and once on PostgreSQL.
function(pellam_tests folder)
  cmake_parse_arguments(ARG "GUI;SEPARATE_PROCESSES_ONLY" "" "LIBS" ${ARGN})
  file(GLOB suites CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(exe tests_${folder})
  add_executable(${exe} ${suites} ${extra})
  pellam_autogen_on_glob(${exe} "${suites};${extra}")
  set(libs)
  foreach(l ${ARG_LIBS})
    if(TARGET ${l})
      list(APPEND libs ${l})
    endif()
  endforeach()
  target_link_libraries(${exe} PRIVATE pellam_testlib ${libs})
  target_precompile_headers(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch_test.h)
  foreach(f ${suites})
    get_filename_component(suite ${f} NAME_WE)
    file(READ ${f} text)
    set(env "QT_QPA_PLATFORM=offscreen")
    if(text MATCHES "PELLAM_DB_TEST")
      foreach(kind sqlite pg)
        add_test(NAME ${folder}.${suite}.${kind} COMMAND ${exe} ${suite})
        set_tests_properties(${folder}.${suite}.${kind} PROPERTIES
          ENVIRONMENT "${env};PELLAM_TEST_DB=${kind}" TIMEOUT 900)
      endforeach()
    else()
      add_test(NAME ${folder}.${suite} COMMAND ${exe} ${suite})
      set_tests_properties(${folder}.${suite} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    endif()
  endforeach()
  # Once more, every suite of the folder in one process (on SQLite), so that
  # what one suite leaves behind shows in the next. A folder whose suites
  # still share state they do not reset says SEPARATE_PROCESSES_ONLY.
  if(NOT ARG_SEPARATE_PROCESSES_ONLY)
    add_test(NAME ${folder}.all-suites COMMAND ${exe})
    set_tests_properties(${folder}.all-suites PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAM_TEST_DB=sqlite" TIMEOUT 1800)
  endif()
endfunction()
