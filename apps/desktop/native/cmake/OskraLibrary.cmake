# A library is included as "<name>/..." through an include root that holds nothing but a link
# named <name> to the library's folder. A library thus sees its own headers and those of the
# libraries it links, and an include that points upwards (core naming shell, agent naming core)
# does not compile.
function(oskra_library name)
  set(root "${CMAKE_BINARY_DIR}/include/${name}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${name}" SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(oskra_${name} STATIC ${sources})
  target_include_directories(oskra_${name} PUBLIC "${root}")
endfunction()
