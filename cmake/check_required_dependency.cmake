# Configures the project once with one pkg-config package hidden and checks
# that the configure stops at once with a message naming the package.
#   cmake -DSOURCE=<project> -DWORK=<scratch folder> -DHIDE=<package> -P check_required_dependency.cmake
# Every other package stays visible: the .pc files of pkg-config's search
# path are linked into a folder of their own, without the hidden one.
foreach(_v SOURCE WORK HIDE)
  if(NOT ${_v})
    message(FATAL_ERROR "${_v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pkgconfig" "${WORK}/build")
execute_process(COMMAND pkg-config --variable pc_path pkg-config
                OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _r)
if(NOT _r EQUAL 0)
  message(FATAL_ERROR "pkg-config is not available")
endif()
string(REPLACE ":" ";" _dirs "${_path}")
foreach(_d ${_dirs})
  file(GLOB _pcs "${_d}/*.pc")
  foreach(_pc ${_pcs})
    get_filename_component(_name "${_pc}" NAME_WE)
    if(NOT _name STREQUAL HIDE AND NOT EXISTS "${WORK}/pkgconfig/${_name}.pc")
      file(CREATE_LINK "${_pc}" "${WORK}/pkgconfig/${_name}.pc" SYMBOLIC)
    endif()
  endforeach()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${WORK}/pkgconfig PKG_CONFIG_PATH=
          ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G Ninja -DVORN_TESTS=OFF
  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
file(REMOVE_RECURSE "${WORK}")
if(_result EQUAL 0)
  message(FATAL_ERROR "the configure succeeded without ${HIDE}")
endif()
if(NOT "${_out}${_err}" MATCHES "${HIDE}")
  message(FATAL_ERROR "the configure failed without naming ${HIDE}:\n${_out}${_err}")
endif()
message(STATUS "the configure stops without ${HIDE}")
