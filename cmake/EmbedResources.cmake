# Writes OUTPUT, a C++ source that exports the resource text of a plug-in
# module: the files of INPUTS (a list) joined by line breaks, as the array
# VornModuleResources with its size VornModuleResourcesSize. The host reads
# them when it loads the module.
set(_text "")
foreach(_file IN LISTS INPUTS)
  file(READ "${_file}" _part HEX)
  string(APPEND _text "${_part}0a")
endforeach()
string(LENGTH "${_text}" _hexLength)
math(EXPR _size "${_hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_text}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " _bytes "${_bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Made from the plug-in's resource files; do not edit.
namespace {
const char kResources[] = {
    ${_bytes}0};
}  // namespace
extern \"C\" __attribute__((visibility(\"default\"))) const char* const VornModuleResources = kResources;
extern \"C\" __attribute__((visibility(\"default\"))) const unsigned long VornModuleResourcesSize = ${_size};
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
