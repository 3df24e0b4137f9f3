# Writes OUTPUT, a C++ source holding every page of docs/ as a string, so that `tessaly help`
# prints exactly what the docs folder says. Run as: cmake -DOUTPUT=... -DPAGES="a.md;b.md"
# -DDOCS_DIR=... -P embed_docs.cmake
set(delimiter "tessaly_page")
set(body "// Made by embed_docs.cmake from the docs folder; edit the pages there.\n")
string(APPEND body "#include \"app/commands/docs_pages.h\"\n\nconst DocsPage kDocsPages[] = {\n")
foreach(page ${PAGES})
  file(READ "${DOCS_DIR}/${page}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${page} holds the text that ends an embedded page")
  endif()
  string(APPEND body "    {\"${page}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
string(APPEND body "    {nullptr, nullptr},\n};\n")
# Written only when it changed, so that an unchanged page rebuilds nothing.
set(temporary "${OUTPUT}.new")
file(WRITE "${temporary}" "${body}")
file(COPY_FILE "${temporary}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${temporary}")
