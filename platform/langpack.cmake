# Language resource packs: the reader the dashboard uses in place of a
# resource library, and the source compiler the build runs (lang/).
dash_library(platform_langpack SOURCES
  langpack/LangPack.cpp
  langpack/PackSourceCompiler.cpp
  LIBS platform_base
)
add_executable(langpack-build langpack/LangPackBuild.cpp)
target_compile_options(langpack-build PRIVATE ${DASH_WARNINGS})
target_link_libraries(langpack-build PRIVATE platform_langpack platform_cli)

dash_test(platform_langpack_tests SOURCES tests/LangPackTest.cpp LIBS platform_langpack LABELS foundation)
