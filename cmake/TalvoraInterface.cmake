# Builds the web interface once with npm (Vite) into the build tree, unless
# TALVORA_UI_DIST points at a prebuilt folder. The result is the target
# `talvora_ui` and the variable TALVORA_UI_DIR that the asset table reads.
if(TALVORA_UI_DIST)
  set(TALVORA_UI_DIR "${TALVORA_UI_DIST}")
  add_custom_target(talvora_ui)
else()
  set(TALVORA_UI_DIR "${CMAKE_BINARY_DIR}/ui")
  file(GLOB_RECURSE _ui_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/core/*.ts ${PROJECT_SOURCE_DIR}/core/*.tsx ${PROJECT_SOURCE_DIR}/core/*.css
    ${PROJECT_SOURCE_DIR}/sales/*.ts ${PROJECT_SOURCE_DIR}/sales/*.tsx
    ${PROJECT_SOURCE_DIR}/catalog/*.ts ${PROJECT_SOURCE_DIR}/catalog/*.tsx
    ${PROJECT_SOURCE_DIR}/industries/*.ts ${PROJECT_SOURCE_DIR}/industries/*.tsx
    ${PROJECT_SOURCE_DIR}/people/*.ts ${PROJECT_SOURCE_DIR}/people/*.tsx
    ${PROJECT_SOURCE_DIR}/finance/*.ts ${PROJECT_SOURCE_DIR}/finance/*.tsx
    ${PROJECT_SOURCE_DIR}/platform/*.ts ${PROJECT_SOURCE_DIR}/platform/*.tsx
    ${PROJECT_SOURCE_DIR}/assets/*)
  list(FILTER _ui_sources EXCLUDE REGEX "\\.test\\.tsx?$")
  add_custom_command(
    OUTPUT ${TALVORA_UI_DIR}/index.html
    COMMAND npm run --silent build -- --outDir ${TALVORA_UI_DIR} --emptyOutDir
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${_ui_sources} ${PROJECT_SOURCE_DIR}/package.json ${PROJECT_SOURCE_DIR}/vite.config.ts
    COMMENT "Building the interface with Vite"
    VERBATIM)
  add_custom_target(talvora_ui DEPENDS ${TALVORA_UI_DIR}/index.html)
endif()
