# The command-line conventions every program shares (--help, --version, the
# message for a wrong option). The suite's version reaches this one file only.
dash_library(platform_cli SOURCES cli/CommandLine.cpp)
set_source_files_properties(cli/CommandLine.cpp PROPERTIES COMPILE_DEFINITIONS "DASH_VERSION=\"${PROJECT_VERSION}\"")
