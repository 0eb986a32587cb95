# One-way layers: reads the #include lines of every source file of a tree and
# fails when a module includes a header of a module above it.
#
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
#
# A file's module is the folder it sits in: <lib>/src/<MODULE>/ and
# <lib>/tests/<MODULE>/ (tests stand where their module stands). An include is
# resolved first beside the including file (relative includes of test helpers),
# then by its first folder (the include root is <lib>/src, so "GLOB/GLOB_Doc.h"
# names GLOB). Headers of no known module (the C++ library, zlib, qpdf, gtest)
# are not the check's business.
#
# Everything under platform/<name>/ is the substitute host and everything under
# apps/<name>/ a host program; their module folders need no entry in the table
# below. The substitute host stands with the base: the libraries may include
# it, and it may include only the base and itself. Host programs may include
# the base, the substitute host and themselves, and nothing includes them.
# bench/ and fuzz/ stand above everything and are not checked.
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: give the tree to check with -DROOT=<folder>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Tiers from the bottom up. A module may include its own tier and the tiers
# below it; modules of one tier may include each other. Modules that do not
# exist yet are listed so that they are placed the day they arrive.
set(_tiers
  "base: GLIB GNRC GFIL GRPH GSTA MATH TMPL UWIN"
  "filters: FILT"
  "object layer: GLOB"
  "host binding: PDFL COSF PRND"
  "document model and resources: CPDF PDFU"
  "fonts, content and raster: FONT CPDE REND SSHD"
  "separation: CSEP"
  "trap information: TPDF"
  "trap engine: TENG"
  "merge model: MNTF MERG"
  "framework: XCHG ADMC"
  "plug-ins: DMRG DCMP"
)

# Tiers inside a module folder, from the bottom up: "<tier name>: <file stems>".
# The folder's own files (its src folder; tests stand above all tiers) may
# include their own tier and the tiers below it; every file of the folder
# belongs to exactly one tier. The trap engine: the geometry kernel (the
# growable tables, the context and the records it holds, spath sets, parts,
# path simplification, the arrangement and its queries), the interface and
# input (the display list, the context's set-up, the build loop, the input
# of every kind of element, the stroker and the processor cores), and the
# decisions and output (trap bands, colour decisions, corners, region
# contours, the trap writer, selection and borders, the trap entry points,
# the Voronoi builder, and the display list's operations that these answer).
set(_module_tiers_TENG
  "geometry kernel: TENG_AllAna TENG_BandCrossing TENG_BmpBailOut TENG_CallArena TENG_ColorantTrapParams TENG_Context TENG_Crossings TENG_CubicFit TENG_EngineState TENG_GVec TENG_Geograph TENG_GlyphCache TENG_Graph TENG_ImageRecord TENG_InkEntry TENG_InkSetup TENG_InkValue TENG_Intersect TENG_KeepAwayParams TENG_Labels TENG_Net TENG_Output TENG_Parts TENG_PathAna TENG_Positions TENG_Queries TENG_Sides TENG_Simplify TENG_SpathSet TENG_TraceSources TENG_TrapIds TENG_TrapParams"
  "interface and input: TENG_Bitmap TENG_BlendInput TENG_BuildLoop TENG_Colours TENG_DisplayList TENG_ElementInput TENG_IO TENG_ImageInput TENG_ImageProcessor TENG_Input TENG_Offset TENG_PublicInterface TENG_Rend TENG_Smooth TENG_Stroke TENG_StrokeSides TENG_Trap TENG_Widen iTENG_BlendElementColor iTENG_DisplayListCore iTENG_FillProcessorCore iTENG_ImageProcessorCore iTENG_ImageSamples iTENG_ImageTrapOutput iTENG_MaskProcessorCore iTENG_ProcessorCoreBase iTENG_ShadingProcessorCore"
  "decisions and output: TENG_BandShape TENG_Bands TENG_BorderLookup TENG_Corners TENG_DisplayListDecisions TENG_GrowMask TENG_RegionContours TENG_Selection TENG_SelectionBorders TENG_TrapBand TENG_TrapColor TENG_TrapDecision TENG_TrapEntries TENG_TrapGen TENG_TrapInks TENG_TrapShape TENG_TrapWriter TENG_Vertex TENG_VorBisector TENG_VorBuild TENG_VorInput TENG_Voronoi"
)
set(_tiered_modules TENG)

# Includes the design forces against the order: "<file regex> => <MODULE>: <reason>".
# The regex is matched against the including file's path below ROOT. An entry
# whose files exist but no longer make that include is reported as stale.
set(_exceptions
  "^pdflib/src/PRND/PRND_(PixelPattern|Utils)\\.h$ => CPDF: recolouring rendered pixels works on the document model's colour values (CPDF_Color), which the binding's recolour operation and its pixel patterns take as their input"
  "^pdflib/src/PRND/PRND_Utils\\.cpp$ => CPDF: RenderPage draws a CPDF_Page: the page's host document and index come from CPDF_PDFL_GetPDPage"
  "^pdflib/tests/PRND/PRND_Render(Host|Text)Test\\.cpp$ => CPDF: tests of RenderPage make the CPDF_Page it draws"
  "^pdflib/(src|tests)/CPDF/CPDF_[A-Za-z0-9]*(Font|Glyph)[A-Za-z0-9]*\\.(h|cpp)$ => FONT: the PDF font model (the CPDF font classes and their tests) stands on the font faces, font files and CMaps of FONT: CPDF holds the document model, resources, fonts and content classes in one folder"
  "^pdflib/src/CPDF/i?CPDF_ContentParser(State)?\\.h$ => FONT: the content parser and its parser state (CPDF content classes) load the fonts named by Tf through the font resource context of FONT, which they keep for Type 3 glyph procedures"
)

set(_rank_of_base 0)
set(_known_modules "")
set(_i 0)
foreach(_t IN LISTS _tiers)
  string(REGEX MATCH "^([^:]+): (.*)$" _m "${_t}")
  set(_tier_name_${_i} "${CMAKE_MATCH_1}")
  string(REPLACE " " ";" _mods "${CMAKE_MATCH_2}")
  foreach(_mod IN LISTS _mods)
    set(_rank_${_mod} ${_i})
    list(APPEND _known_modules ${_mod})
  endforeach()
  math(EXPR _i "${_i} + 1")
endforeach()
set(_rank_top ${_i})

foreach(_mod IN LISTS _tiered_modules)
  set(_j 0)
  foreach(_t IN LISTS _module_tiers_${_mod})
    string(REGEX MATCH "^([^:]+): (.*)$" _m "${_t}")
    set(_subtier_name_${_mod}_${_j} "${CMAKE_MATCH_1}")
    string(REPLACE " " ";" _stems "${CMAKE_MATCH_2}")
    foreach(_stem IN LISTS _stems)
      if(DEFINED _subtier_${_mod}_${_stem})
        message(FATAL_ERROR "check_layers: ${_stem} stands in two tiers of ${_mod}")
      endif()
      set(_subtier_${_mod}_${_stem} ${_j})
    endforeach()
    math(EXPR _j "${_j} + 1")
  endforeach()
endforeach()

# The tier of a file of a tiered module's src folder: sets <out> to its
# index, "unknown" when the table does not place it, "" for other files.
function(_subtier path out)
  set(t "")
  if(path MATCHES "^[^/]+/src/([^/]+)/([^/]+)\\.[A-Za-z]+$")
    set(mod "${CMAKE_MATCH_1}")
    get_filename_component(stem "${CMAKE_MATCH_2}" NAME_WE)
    if(mod IN_LIST _tiered_modules)
      if(DEFINED _subtier_${mod}_${stem})
        set(t ${_subtier_${mod}_${stem}})
      else()
        set(t unknown)
      endif()
    endif()
  endif()
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# Where a path below ROOT stands: sets <out>_kind (lib, platform, apps, top or
# none), <out>_module and <out>_rank.
function(_classify path out)
  set(kind none)
  set(module "")
  set(rank "")
  if(path MATCHES "^(platform|apps)/[^/]+/(src|tests)/([^/]+)/")
    set(kind ${CMAKE_MATCH_1})
    set(module "${CMAKE_MATCH_1}/${CMAKE_MATCH_3}")
  elseif(path MATCHES "^(platform|apps)/([^/]+)/")
    set(kind ${CMAKE_MATCH_1})
    set(module "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
  elseif(path MATCHES "^[^/]+/(src|tests)/([^/]+)/")
    set(kind lib)
    set(module "${CMAKE_MATCH_2}")
  elseif(path MATCHES "^(bench|fuzz)/")
    set(kind top)
    set(module "${CMAKE_MATCH_1}")
  endif()
  if(kind STREQUAL "platform")
    set(rank ${_rank_of_base})
  elseif(kind STREQUAL "apps" OR kind STREQUAL "top")
    set(rank ${_rank_top})
  elseif(kind STREQUAL "lib")
    if(DEFINED _rank_${module})
      set(rank ${_rank_${module}})
    else()
      set(rank unknown)
    endif()
  endif()
  set(${out}_kind ${kind} PARENT_SCOPE)
  set(${out}_module "${module}" PARENT_SCOPE)
  set(${out}_rank "${rank}" PARENT_SCOPE)
endfunction()

function(_describe module kind rank out)
  if(kind STREQUAL "platform")
    set(d "${module} (substitute host)")
  elseif(kind STREQUAL "apps")
    set(d "${module} (host program)")
  elseif(kind STREQUAL "top")
    set(d "${module}/")
  else()
    set(d "${module} (${_tier_name_${rank}})")
  endif()
  set(${out} "${d}" PARENT_SCOPE)
endfunction()

# The files to read: every C and C++ source below ROOT, build folders and
# version control left out.
file(GLOB _top RELATIVE "${ROOT}" "${ROOT}/*")
set(_files "")
foreach(_d IN LISTS _top)
  if(NOT IS_DIRECTORY "${ROOT}/${_d}" OR _d MATCHES "^(\\.|build)" OR EXISTS "${ROOT}/${_d}/CMakeCache.txt")
    continue()
  endif()
  file(GLOB_RECURSE _f RELATIVE "${ROOT}" "${ROOT}/${_d}/*.h" "${ROOT}/${_d}/*.hpp" "${ROOT}/${_d}/*.cpp"
       "${ROOT}/${_d}/*.cc" "${ROOT}/${_d}/*.c" "${ROOT}/${_d}/*.inc")
  list(APPEND _files ${_f})
endforeach()
list(FILTER _files EXCLUDE REGEX "^fuzz/out")
list(SORT _files)

set(_errors "")
set(_used_exceptions "")
set(_checked 0)
set(_includes 0)
foreach(_file IN LISTS _files)
  _classify("${_file}" _src)
  if(_src_kind STREQUAL "none" OR _src_kind STREQUAL "top")
    continue()
  endif()
  if(_src_rank STREQUAL "unknown")
    string(APPEND _errors "${_file}: module ${_src_module} has no place in the layer table of cmake/check_layers.cmake\n")
    continue()
  endif()
  _subtier("${_file}" _src_subtier)
  if(_src_subtier STREQUAL "unknown")
    string(APPEND _errors "${_file}: has no tier in the table of module ${_src_module} in cmake/check_layers.cmake\n")
    continue()
  endif()
  math(EXPR _checked "${_checked} + 1")
  get_filename_component(_dir "${_file}" DIRECTORY)
  file(STRINGS "${ROOT}/${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  # Line numbers: file(STRINGS) drops them, so find each line again.
  file(STRINGS "${ROOT}/${_file}" _all)
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(_quote "${CMAKE_MATCH_1}")
    set(_inc "${CMAKE_MATCH_2}")
    math(EXPR _includes "${_includes} + 1")
    set(_target_kind none)
    set(_target_path "")
    # Beside the including file first (quoted includes only).
    if(_quote STREQUAL "\"" AND EXISTS "${ROOT}/${_dir}/${_inc}")
      get_filename_component(_abs "${ROOT}/${_dir}/${_inc}" ABSOLUTE)
      file(RELATIVE_PATH _rel "${ROOT}" "${_abs}")
      if(NOT _rel MATCHES "^\\.\\./")
        _classify("${_rel}" _target)
        set(_target_path "${_rel}")
      endif()
    endif()
    if(_target_kind STREQUAL "none" AND _inc MATCHES "^([A-Za-z0-9_]+)/")
      set(_first "${CMAKE_MATCH_1}")
      if(_first IN_LIST _known_modules)
        set(_target_kind lib)
        set(_target_module "${_first}")
        set(_target_rank ${_rank_${_first}})
        file(GLOB _target_path RELATIVE "${ROOT}" "${ROOT}/*/src/${_inc}")
      else()
        # A module folder that the table does not know, or one of the
        # substitute host's or a host program's own.
        file(GLOB _homes LIST_DIRECTORIES true "${ROOT}/*/src/${_first}" "${ROOT}/platform/*/src/${_first}"
             "${ROOT}/apps/*/src/${_first}")
        if(_homes)
          list(GET _homes 0 _home)
          file(RELATIVE_PATH _rel "${ROOT}" "${_home}/x")
          _classify("${_rel}" _target)
        endif()
      endif()
    endif()
    if(_target_kind STREQUAL "none")
      continue()
    endif()
    if(_target_module STREQUAL _src_module)
      # Within a tiered module: from a lower tier into a higher one is refused.
      if(NOT _src_subtier STREQUAL "" AND _target_path)
        _subtier("${_target_path}" _target_subtier)
        if(NOT _target_subtier STREQUAL "" AND NOT _target_subtier STREQUAL "unknown"
           AND _target_subtier GREATER _src_subtier)
          list(FIND _all "${_line}" _lineno)
          math(EXPR _lineno "${_lineno} + 1")
          string(APPEND _errors "${_file}:${_lineno}: ${_src_module} (${_subtier_name_${_src_module}_${_src_subtier}}) includes ${_inc} of ${_src_module} (${_subtier_name_${_src_module}_${_target_subtier}}): an include from a lower tier of the module into a higher one\n")
        endif()
      endif()
      continue()
    endif()

    set(_bad "")
    if(_target_rank STREQUAL "unknown")
      set(_bad "includes ${_inc} of module ${_target_module}, which has no place in the layer table")
    elseif(_src_kind STREQUAL "platform" AND NOT (_target_kind STREQUAL "platform" OR _target_rank EQUAL _rank_of_base))
      set(_bad "the substitute host includes only the base and itself")
    elseif(_src_kind STREQUAL "apps" AND NOT (_target_kind STREQUAL "platform" OR _target_kind STREQUAL "apps"
                                              OR _target_rank EQUAL _rank_of_base))
      set(_bad "a host program includes only the base, the substitute host and itself")
    elseif(_target_kind STREQUAL "apps" AND NOT _src_kind STREQUAL "apps")
      set(_bad "nothing includes a host program")
    elseif(_target_rank GREATER _src_rank)
      set(_bad "an include from a lower layer into a higher one")
    endif()
    if(_bad STREQUAL "")
      continue()
    endif()

    set(_excused FALSE)
    set(_n 0)
    foreach(_e IN LISTS _exceptions)
      string(REGEX MATCH "^(.*) => ([A-Z0-9]+): " _m "${_e}")
      set(_re "${CMAKE_MATCH_1}")
      set(_mod "${CMAKE_MATCH_2}")
      if(_file MATCHES "${_re}" AND _target_module STREQUAL _mod)
        set(_excused TRUE)
        list(APPEND _used_exceptions ${_n})
      endif()
      math(EXPR _n "${_n} + 1")
    endforeach()
    if(_excused)
      continue()
    endif()

    list(FIND _all "${_line}" _lineno)
    math(EXPR _lineno "${_lineno} + 1")
    _describe("${_src_module}" "${_src_kind}" "${_src_rank}" _from)
    _describe("${_target_module}" "${_target_kind}" "${_target_rank}" _to)
    string(APPEND _errors "${_file}:${_lineno}: ${_from} includes ${_inc} of ${_to}: ${_bad}\n")
  endforeach()
endforeach()

# Exceptions whose files exist but need them no more.
set(_n 0)
foreach(_e IN LISTS _exceptions)
  string(REGEX MATCH "^(.*) => ([A-Z0-9]+): " _m "${_e}")
  set(_re "${CMAKE_MATCH_1}")
  set(_mod "${CMAKE_MATCH_2}")
  set(_matching ${_files})
  list(FILTER _matching INCLUDE REGEX "${_re}")
  if(_matching AND NOT _n IN_LIST _used_exceptions)
    string(APPEND _errors "exception \"${_re} -> ${_mod}\" is no longer needed: remove it from cmake/check_layers.cmake\n")
  endif()
  math(EXPR _n "${_n} + 1")
endforeach()

if(NOT _errors STREQUAL "")
  message("${_errors}")
  message(FATAL_ERROR "check_layers: the layers are not one-way (${_checked} files, ${_includes} includes read)")
endif()
list(LENGTH _exceptions _nexc)
message(STATUS "check_layers: ${_checked} files, ${_includes} includes, one-way (${_nexc} listed exceptions)")
