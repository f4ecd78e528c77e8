#pragma once
// The autostart Run values as XDG autostart entries: one desktop entry file
// per value, "<name>.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), whose Exec line
// starts the program. The program path is quoted by the Desktop Entry rules,
// so no character of a folder name can change the command.

#include <string>

namespace platform {

// The user's autostart folder (no trailing '/'); empty when neither
// $XDG_CONFIG_HOME nor $HOME is set.
std::string AutostartFolder();

// One argument of an Exec line: double-quoted, with '"', '`', '$' and '\'
// escaped by a backslash, then the whole written as a desktop entry string
// value ('\' doubled) and '%' doubled (no field code).
std::string QuoteExecArgument(const std::string& argument);

// The text of the entry file that starts `program` under the shown name.
// Empty when the name or the path holds a line break or a control
// character (a desktop entry value cannot carry them).
std::string AutostartEntryText(const std::string& name, const std::string& program);

class AutostartEntry {
 public:
  // `name` is the value's name; the file is `name` + ".desktop" with '/'
  // turned into '_' (a name cannot reach another folder).
  explicit AutostartEntry(std::string name, std::string folder = AutostartFolder());

  const std::string& Path() const { return path_; }
  // Whether the entry's file exists and can be read.
  bool Exists() const;
  // Writes the entry (the folder made when missing; temporary file and
  // rename). 0, or the errno of the failure (EINVAL for a name or program
  // an entry cannot hold).
  int Write(const std::string& program) const;
  // Deletes the entry when it exists. 0 (also when there was none), or the
  // errno of the failure.
  int Delete() const;

 private:
  std::string name_;
  std::string folder_;
  std::string path_;
};

}  // namespace platform
