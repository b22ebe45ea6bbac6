# Writes a C++ source holding the typed names of the materials (data/material_names.tsv) and the
# element symbols (data/physics/elements.tsv) as string constants, so the lookup needs no file at
# run time. Run as: cmake -DNAMES=<tsv> -DELEMENTS=<tsv> -DOUTPUT=<file.cpp> -P this
file(READ ${NAMES} names)
file(READ ${ELEMENTS} elements)
foreach(content IN ITEMS "${names}" "${elements}")
  string(FIND "${content}" ")vorn_tsv\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "a names file holds the raw-string delimiter")
  endif()
endforeach()
set(text "// Generated from data/material_names.tsv and data/physics/elements.tsv by embed_material_names.cmake; do not edit.\n")
string(APPEND text "#include \"data/material_names.h\"\n\nnamespace vorn {\n\n")
string(APPEND text "std::string_view embeddedMaterialNames()\n{\n    return R\"vorn_tsv(${names})vorn_tsv\";\n}\n\n")
string(APPEND text "std::string_view embeddedElementSymbols()\n{\n    return R\"vorn_tsv(${elements})vorn_tsv\";\n}\n\n")
string(APPEND text "}  // namespace vorn\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
