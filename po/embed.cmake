# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the Czech catalogue into a C++ source, so the game's own language
# is built into the program: cmake -DPO=cs.po -DOUT=cs_catalogue.cpp -P embed.cmake
file(READ ${PO} text)
string(FIND "${text}" ")hlidka-po\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${PO} holds the literal's closing sequence")
endif()
file(WRITE ${OUT}.tmp "// Made by po/embed.cmake from po/cs.po; do not edit.\n#include \"content/lang.h\"\n\n"
  "std::string_view BuiltInCzechCatalogue() {\n    static const char text[] = R\"hlidka-po(${text})hlidka-po\";\n"
  "    return {text, sizeof text - 1};\n}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
