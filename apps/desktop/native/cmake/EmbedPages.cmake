# Compiles the built pages (apps/desktop/dist), the icons, the updater key and the page bridge
# script into the program.
# Each page file is brotli-compressed on its own; main.js and about.js are hashed for script-src.

set(OSKRA_PAGES_DIR "${OSKRA_REPO_ROOT}/apps/desktop/dist" CACHE PATH "Built pages to embed")

pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
add_executable(oskra_embed_files ${CMAKE_CURRENT_LIST_DIR}/embed_files.cpp)
target_link_libraries(oskra_embed_files PRIVATE oskra_base PkgConfig::BROTLIENC PkgConfig::GLIB)

function(oskra_embed_pages target)
  get_filename_component(pages_dir "${OSKRA_PAGES_DIR}" ABSOLUTE)
  if(NOT EXISTS "${pages_dir}/index.html" OR NOT EXISTS "${pages_dir}/main.js"
     OR NOT EXISTS "${pages_dir}/about.html" OR NOT EXISTS "${pages_dir}/about.js")
    message(FATAL_ERROR
      "The built pages are missing from ${pages_dir} (index.html, main.js, about.html, about.js).\n"
      "Build them first: `bash scripts/build-pages.sh` (or `make pages`), then configure again.")
  endif()
  file(GLOB_RECURSE page_files CONFIGURE_DEPENDS "${pages_dir}/*")

  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/generated")
  set(pages_cpp "${gen_dir}/embedded_pages.cpp")
  add_custom_command(
    OUTPUT "${pages_cpp}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gen_dir}"
    COMMAND oskra_embed_files pages "${pages_cpp}" "${pages_dir}"
    DEPENDS oskra_embed_files ${page_files}
    COMMENT "Embedding the built pages"
    VERBATIM)

  set(native_dir "${OSKRA_NATIVE_DIR}")
  # The page bridge is injected into every page as it stands, so it is taken from the sources.
  set(bridge_js "${OSKRA_REPO_ROOT}/apps/desktop/src/page-bridge.js")
  set(blob_files
    "tray.png=${native_dir}/icons/tray.png"
    "window-icon.png=${native_dir}/icons/32x32.png"
    "updater.pub=${native_dir}/keys/updater.pub"
    "page-bridge.js=${bridge_js}")
  set(blob_deps "${native_dir}/icons/tray.png" "${native_dir}/icons/32x32.png" "${native_dir}/keys/updater.pub"
                "${bridge_js}")
  set(blobs_cpp "${gen_dir}/embedded_blobs.cpp")
  add_custom_command(
    OUTPUT "${blobs_cpp}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${gen_dir}"
    COMMAND oskra_embed_files blobs "${blobs_cpp}" ${blob_files}
    DEPENDS oskra_embed_files ${blob_deps}
    COMMENT "Embedding icons and the updater key"
    VERBATIM)

  target_sources(${target} PRIVATE "${pages_cpp}" "${blobs_cpp}")
endfunction()
