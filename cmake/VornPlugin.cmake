# vorn_plugin(<target> OUTPUT_NAME <file name without .api>
#             SOURCES <files> RESOURCES <resource files> [DEFINITIONS <defs>]
#             [LIBS <libraries of the system above the framework>] [INSTALL])
#
# A plug-in module "<name>.api" (a shared library loaded by the host with
# dlopen) built from the framework. The libraries of the system are linked
# in statically and kept private (no symbol of them is exported); the
# platform substitutes (platform/host, platform/win32, platform/ui) are not
# linked: their calls are resolved against the host program that loads the
# module, as a plug-in's calls into the host and the operating system are.
# The module exports PlugInMain and its resource text. INSTALL puts it into
# lib/vorn/plug_ins, where an installed pdfhost looks for plug-ins by name.
function(vorn_plugin NAME)
  cmake_parse_arguments(P "INSTALL" "OUTPUT_NAME" "SOURCES;RESOURCES;DEFINITIONS;LIBS" ${ARGN})
  if(NOT P_OUTPUT_NAME)
    set(P_OUTPUT_NAME ${NAME})
  endif()
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_resources.cpp)
  add_custom_command(OUTPUT ${_gen}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${_gen} "-DINPUTS=${P_RESOURCES}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${P_RESOURCES} ${PROJECT_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding the resources of ${P_OUTPUT_NAME}.api"
    VERBATIM)
  add_library(${NAME} MODULE ${P_SOURCES} ${_gen})
  set_target_properties(${NAME} PROPERTIES PREFIX "" SUFFIX ".api" OUTPUT_NAME ${P_OUTPUT_NAME}
                                           LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plug_ins)
  foreach(_dir commonlib/src winplatformlib/src pdflib/src acrobatlib/src platform/host/src platform/win32/src
                platform/ui/src)
    target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/${_dir})
  endforeach()
  foreach(_lib ${P_LIBS})
    target_include_directories(${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/${_lib}/src)
  endforeach()
  target_compile_definitions(${NAME} PRIVATE ${P_DEFINITIONS})
  set(_archives)
  foreach(_lib ${P_LIBS} acrobatlib pdflib winplatformlib commonlib)
    if(TARGET ${_lib})
      add_dependencies(${NAME} ${_lib})
      list(APPEND _archives $<TARGET_FILE:${_lib}>)
    endif()
  endforeach()
  target_link_libraries(${NAME} PRIVATE "-Wl,--exclude-libs,ALL" "-Wl,--start-group" ${_archives} "-Wl,--end-group"
                        ZLIB::ZLIB JPEG::JPEG)
  if(P_INSTALL)
    install(TARGETS ${NAME} LIBRARY DESTINATION lib/vorn/plug_ins)
  endif()
endfunction()
