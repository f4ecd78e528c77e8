#pragma once
// Starting other programs (the stand-in for the shell's "open" and for
// starting helper programs): posix_spawn with an absolute path and an
// argument vector, never a shell command line. Started programs are not
// waited for; a reaper collects them when they end.

#include <string>
#include <vector>

namespace platform {

// The absolute path of `name` found along $PATH (or `name` itself when it
// already holds a '/' and is executable); empty when there is none.
std::string FindProgram(const std::string& name);

// Starts `program` (an absolute path) with `args` (argv[1..]) and does not
// wait for it. `workingFolder`: the folder it starts in (empty: ours). False
// with `error` set when it could not be started (missing, not executable,
// the working folder unusable).
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string* error = nullptr, const std::string& workingFolder = {});

// Starts `program` like SpawnDetached and waits for it without a time limit.
// `exitStatus` gets its exit code, or 128 + the signal that ended it. False
// (and no status) when it could not be started.
bool SpawnAndWait(const std::string& program, const std::vector<std::string>& args, int* exitStatus,
                  std::string* error = nullptr, const std::string& workingFolder = {});

// Opens a file or web address with the desktop's default handler
// (xdg-open). False when xdg-open is missing or could not be started.
bool OpenWithDesktop(const std::string& target, std::string* error = nullptr);

}  // namespace platform
