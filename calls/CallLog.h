#pragma once
// "Call.log": the call page, the main window and the activation append to
// one file from three threads. Every writer goes through here: one whole
// line per append (a single write on a file opened for appending, under one
// process-wide lock), the file created when missing. A file that cannot be
// opened loses the line and nothing else.

#include <string>

namespace calllog {

// Appends `text` to the file at `path`; each line feed that does not follow
// a carriage return is written as carriage return and line feed.
bool Append(const std::string& path, const std::string& text);
// The local time as "%H:%M:%S" on the injectable clock.
std::string TimeText();

}  // namespace calllog
