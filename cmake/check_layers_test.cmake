# Test of the layering check itself: builds small fixture trees, runs
# cmake/check_layers.cmake on each and compares the outcome with the expected
# one (pass, or fail with a given line in the report).
#
#   cmake -DWORK=<scratch folder> -P cmake/check_layers_test.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT WORK)
  message(FATAL_ERROR "check_layers_test: give a scratch folder with -DWORK=<folder>")
endif()
set(_checker "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
set(_failures "")

# fixture(<name> <expected: PASS or a regex of the report> <path> <text> [<path> <text>]...)
# Each text is one file's lines, separated by "|".
function(fixture name expected)
  set(root "${WORK}/${name}")
  file(REMOVE_RECURSE "${root}")
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} path)
    list(GET args ${j} text)
    string(REPLACE "|" "\n" text "${text}")
    file(WRITE "${root}/${path}" "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${_checker}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(expected STREQUAL "PASS")
    if(NOT rc EQUAL 0)
      set(_failures "${_failures}${name}: expected to pass, failed with:\n${report}\n" PARENT_SCOPE)
    endif()
  elseif(rc EQUAL 0)
    set(_failures "${_failures}${name}: expected to fail, passed:\n${report}\n" PARENT_SCOPE)
  elseif(NOT report MATCHES "${expected}")
    set(_failures "${_failures}${name}: failed without the expected report \"${expected}\":\n${report}\n" PARENT_SCOPE)
  endif()
endfunction()

# A clean tree: includes downwards, within a tier, of the substitute host from
# the binding, of a lower module's test helper, and of system headers.
set(_clean
  commonlib/src/GLIB/GLIB_A.h "#pragma once|#include <string>"
  commonlib/src/FILT/FILT_B.h "#include \"GLIB/GLIB_A.h\""
  pdflib/src/GLOB/GLOB_C.cpp "#include \"GLOB_C.h\"|#include \"FILT/FILT_B.h\"|#include <qpdf/QPDF.hh>"
  pdflib/src/GLOB/GLOB_C.h "#pragma once"
  pdflib/src/PDFL/PDFL_D.h "#include \"HOST/HOST_T.h\"|#include \"GLOB/GLOB_C.h\""
  pdflib/src/COSF/COSF_E.h "#include \"PDFL/PDFL_D.h\""
  pdflib/tests/COSF/COSF_Support.h "#include \"COSF/COSF_E.h\""
  pdflib/tests/CPDF/CPDF_Test.cpp "#include \"../COSF/COSF_Support.h\"|#include \"../../../commonlib/tests/FILT/FILT_H.h\""
  commonlib/tests/FILT/FILT_H.h "#include \"FILT/FILT_B.h\""
  platform/host/src/HOST/HOST_T.h "#include \"GLIB/GLIB_A.h\"|#include \"WIN32/WIN32_W.h\""
  platform/win32/src/WIN32/WIN32_W.h "#pragma once"
  winplatformlib/src/UWIN/UWIN_U.h "#include \"WIN32/WIN32_W.h\""
  apps/pdfhost/src/PHST/PHST_Main.cpp "#include \"HOST/HOST_T.h\"|#include \"GLIB/GLIB_A.h\""
  bench/anything.cpp "#include \"CPDF/CPDF_X.h\"|#include \"DMRG/DMRG_Y.h\""
  fuzz/target_fuzz.cpp "#include \"../pdflib/tests/COSF/COSF_Support.h\""
)
fixture(clean PASS ${_clean})

# The deliberate upward include: the object layer reaching the document model.
fixture(upward "pdflib/src/GLOB/GLOB_Bad.cpp:3: GLOB \\(object layer\\) includes CPDF/CPDF_Page.h of CPDF \\(document model and resources\\): an include from a lower layer into a higher one"
  ${_clean}
  pdflib/src/GLOB/GLOB_Bad.cpp "#include \"GLOB/GLOB_C.h\"|  // the page|#include \"CPDF/CPDF_Page.h\""
)

# Upward between libraries, into modules that are only planned, with angle
# brackets and with spaces after the hash.
fixture(upward_planned_modules "trapperlib/src/TPDF/TPDF_X.h:1: TPDF \\(trap information\\) includes XCHG/XCHG_Plugin.h of XCHG \\(framework\\)"
  trapperlib/src/TPDF/TPDF_X.h "#include \"XCHG/XCHG_Plugin.h\""
)
fixture(upward_angle_brackets "commonlib/src/GRPH/GRPH_X.h:1: GRPH \\(base\\) includes FILT/FILT_F.h of FILT \\(filters\\)"
  commonlib/src/GRPH/GRPH_X.h "#  include <FILT/FILT_F.h>"
)

# A test helper of a higher module reached by a relative path.
fixture(upward_relative_test_helper "pdflib/tests/GLOB/GLOB_T.cpp:1: GLOB \\(object layer\\) includes ../CPDF/CPDF_Fixture.h of CPDF"
  pdflib/tests/GLOB/GLOB_T.cpp "#include \"../CPDF/CPDF_Fixture.h\""
  pdflib/tests/CPDF/CPDF_Fixture.h "#pragma once"
)

# The substitute host and host programs stay at the bottom.
fixture(platform_reaches_up "platform/ui/src/AVUI/AVUI_View.h:1: platform/AVUI \\(substitute host\\) includes GLOB/GLOB_Doc.h of GLOB \\(object layer\\): the substitute host includes only the base and itself"
  platform/ui/src/AVUI/AVUI_View.h "#include \"GLOB/GLOB_Doc.h\""
)
fixture(app_reaches_up "apps/pdfhost/src/PHST/PHST_Main.cpp:2: .*a host program includes only the base, the substitute host and itself"
  apps/pdfhost/src/PHST/PHST_Main.cpp "#include \"HOST/HOST_T.h\"|#include \"XCHG/XCHG_Plugin.h\""
  platform/host/src/HOST/HOST_T.h "#pragma once"
)
fixture(library_includes_app "acrobatplugins/src/DMRG/DMRG_X.cpp:1: .*nothing includes a host program"
  acrobatplugins/src/DMRG/DMRG_X.cpp "#include \"PHST/PHST_Main.h\""
  apps/pdfhost/src/PHST/PHST_Main.h "#pragma once"
)

# A module folder that the table does not place.
fixture(unknown_module "newlib/src/ZZZZ/ZZZZ_X.h: module ZZZZ has no place in the layer table"
  newlib/src/ZZZZ/ZZZZ_X.h "#include \"GLIB/GLIB_A.h\""
)

# A listed exception excuses its include only, and an exception whose file
# no longer needs it is reported.
fixture(exception_applies PASS
  pdflib/src/PRND/PRND_Utils.cpp "#include \"CPDF/CPDF_PDFL_Impl.h\""
)
fixture(exception_is_narrow "pdflib/src/PRND/PRND_Utils.cpp:2: PRND \\(host binding\\) includes TPDF/TPDF_X.h"
  pdflib/src/PRND/PRND_Utils.cpp "#include \"CPDF/CPDF_PDFL_Impl.h\"|#include \"TPDF/TPDF_X.h\""
)
fixture(exception_stale "exception \"\\^pdflib/src/PRND/PRND_Utils"
  pdflib/src/PRND/PRND_Utils.cpp "#include \"GLOB/GLOB_Doc.h\""
)

# Tiers inside the trap engine's folder: includes within a tier and down to a
# lower one pass, one into a higher tier fails, beside the file or by the
# module's folder; a file the tier table does not place is reported; tests
# stand above the tiers.
set(_engine
  trapperlib/src/TENG/TENG_GVec.h "#pragma once"
  trapperlib/src/TENG/TENG_Context.h "#include \"TENG/TENG_GVec.h\""
  trapperlib/src/TENG/TENG_Trap.cpp "#include \"TENG/TENG_Context.h\"|#include \"TENG_GVec.h\""
  trapperlib/src/TENG/TENG_TrapGen.cpp "#include \"TENG/TENG_Trap.h\"|#include \"TENG/TENG_Context.h\""
  trapperlib/src/TENG/TENG_Trap.h "#pragma once"
  trapperlib/tests/TENG/TENG_TrapGenTest.cpp "#include \"TENG/TENG_TrapGen.h\"|#include \"TENG/TENG_GVec.h\""
  trapperlib/src/TENG/TENG_TrapGen.h "#pragma once"
)
fixture(engine_tiers PASS ${_engine})
fixture(engine_tier_upward "trapperlib/src/TENG/TENG_Context.cpp:2: TENG \\(geometry kernel\\) includes TENG/TENG_TrapGen.h of TENG \\(decisions and output\\): an include from a lower tier of the module into a higher one"
  ${_engine}
  trapperlib/src/TENG/TENG_Context.cpp "#include \"TENG/TENG_Context.h\"|#include \"TENG/TENG_TrapGen.h\""
)
fixture(engine_tier_upward_beside "trapperlib/src/TENG/TENG_Trap.h:1: TENG \\(interface and input\\) includes TENG_TrapGen.h of TENG \\(decisions and output\\)"
  ${_engine}
  trapperlib/src/TENG/TENG_Trap.h "#include \"TENG_TrapGen.h\""
)
fixture(engine_file_without_tier "trapperlib/src/TENG/TENG_Newcomer.h: has no tier in the table of module TENG"
  ${_engine}
  trapperlib/src/TENG/TENG_Newcomer.h "#pragma once"
)

if(NOT _failures STREQUAL "")
  message(FATAL_ERROR "${_failures}")
endif()
message(STATUS "check_layers_test: every fixture tree gave the expected outcome")
