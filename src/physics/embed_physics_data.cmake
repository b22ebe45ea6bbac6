# Writes a C++ source that holds the physics data files as string constants, so vorn-tables needs
# no data folder at run time. Run as: cmake -DINPUT_DIR=<data/physics> -DOUTPUT=<file.cpp> -P this
set(files
    atomic_oscillators.tsv barkas_function.tsv compound_materials.tsv density_effect.tsv element_materials.tsv
    elements.tsv energy_grid.tsv lowenergy_elements.tsv lowenergy_helium_elements.tsv lowenergy_molecules.tsv
    nuclear_reduced.tsv projectiles.tsv revised_materials.tsv shell_corrections.tsv)
set(text "// Generated from data/physics/*.tsv by embed_physics_data.cmake; do not edit.\n")
string(APPEND text "#include \"physics/embedded_data.h\"\n\nnamespace vorn::physics {\nnamespace {\n")
string(APPEND text "struct EmbeddedFile {\n    std::string_view name;\n    std::string_view text;\n};\n")
string(APPEND text "constexpr EmbeddedFile kFiles[] = {\n")
foreach(file IN LISTS files)
  file(READ ${INPUT_DIR}/${file} content)
  string(FIND "${content}" ")vorn_tsv\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the raw-string delimiter")
  endif()
  string(APPEND text "    {\"${file}\", R\"vorn_tsv(${content})vorn_tsv\"},\n")
endforeach()
string(APPEND text "};\n}  // namespace\n\n")
string(APPEND text "std::string_view embeddedPhysicsFile(std::string_view name)\n{\n")
string(APPEND text "    for (const EmbeddedFile& file : kFiles) {\n        if (file.name == name) {\n")
string(APPEND text "            return file.text;\n        }\n    }\n    return {};\n}\n\n}  // namespace vorn::physics\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
