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

# Precompiled headers: one per flavour (GUI-free, windows, tests), built once
# by a small target of its own and reused by every target of that flavour. A
# header of this size costs seconds to build and to load, so building one per
# target, and compiling one file at a time, was most of the build's time; the
# folders also compile in batches (CMake's unity build, set in the top file).
# The reusing targets must define the Qt module macros the headers test
# (QT_WIDGETS_LIB) as the flavour's target does, or the compiler ignores the
# header (-Winvalid-pch says so). The tests reuse the windows' header: Qt Test
# defines its folder macros per target, so a header holding QtTest would fit
# one test executable only; test files include <QtTest> themselves.
function(pellam_pch_target name header)
  set(src ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Builds the shared precompiled header.\n")
  endif()
  add_library(${name} OBJECT ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/${header})
endfunction()

function(pellam_use_pch target flavour)
  if(TARGET pellam_pch_${flavour})
    target_precompile_headers(${target} REUSE_FROM pellam_pch_${flavour})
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
  pellam_use_pch(${name} core)
  if(gui_src)
    add_library(${name}_gui STATIC ${gui_src})
    pellam_autogen_on_glob(${name}_gui "${gui_src}")
    target_include_directories(${name}_gui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name}_gui PUBLIC ${name} Qt6::Widgets Qt6::PrintSupport ${ARG_GUI_DEPS})
    pellam_use_pch(${name}_gui gui)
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
  # Test files keep their helpers file-local under short names; they compile
  # one by one, and with less optimisation than the program (the code under
  # test is in the libraries, built as the program is).
  set_target_properties(${exe} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${exe} PRIVATE -O1)
  pellam_use_pch(${exe} gui)
  foreach(f ${suites})
    get_filename_component(suite ${f} NAME_WE)
    file(READ ${f} text)
    set(env "QT_QPA_PLATFORM=offscreen")
    if(text MATCHES "PELLAM_DB_TEST")
      foreach(kind sqlite pg)
        add_test(NAME ${folder}.${suite}.${kind} COMMAND ${exe} ${suite})
        set_tests_properties(${folder}.${suite}.${kind} PROPERTIES
          ENVIRONMENT "${env};PELLAM_TEST_DB=${kind}" TIMEOUT 900)
        if(kind STREQUAL "pg")
          set_tests_properties(${folder}.${suite}.${kind} PROPERTIES COST 100)
        endif()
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
    # The longest entries: started first, so that they do not run alone at
    # the end of a parallel run.
    set_tests_properties(${folder}.all-suites PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLAM_TEST_DB=sqlite" TIMEOUT 1800 COST 1000)
  endif()
endfunction()
