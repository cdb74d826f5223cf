# talvora_embed_assets(<target> <dir> [DEPENDS <targets...>])
#
# Runs assetgen over <dir> into ${CMAKE_CURRENT_BINARY_DIR}/<target>.cpp (and
# the scripts' CSP digests into <target>.digests, recorded in the target's
# TALVORA_CSP_DIGESTS property) and builds the static library <target> from
# it, linking talvora_assetlookup. The table is regenerated when assetgen,
# <dir>/index.html or a DEPENDS target changes; a folder kept outside the
# build tree (a prebuilt interface, a test fixture) is also watched file by
# file. A folder produced by a build step rewrites its index.html each time.
include_guard(GLOBAL)

function(talvora_embed_assets target dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "talvora_embed_assets: unexpected arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp")
  set(digests "${CMAKE_CURRENT_BINARY_DIR}/${target}.digests")

  set(inputs "${dir}/index.html")
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${dir}" NORMALIZE in_build_tree)
  if(IS_DIRECTORY "${dir}" AND NOT in_build_tree)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
    list(APPEND inputs ${files})
    list(REMOVE_DUPLICATES inputs)
  endif()

  add_custom_command(
    OUTPUT "${source}" "${digests}"
    COMMAND assetgen "${dir}" "${source}" --digests "${digests}"
    DEPENDS assetgen ${inputs} ${arg_DEPENDS}
    COMMENT "Embedding ${dir} as ${target}"
    VERBATIM)
  add_library(${target} STATIC "${source}")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Debug information would hold a second copy of every array.
    set_source_files_properties("${source}" PROPERTIES COMPILE_OPTIONS "-g0")
  endif()
  target_link_libraries(${target} PUBLIC talvora_assetlookup)
  set_target_properties(${target} PROPERTIES TALVORA_CSP_DIGESTS "${digests}")
endfunction()
