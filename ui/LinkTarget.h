#pragma once
// What the hyperlink labels and the Help command may hand to the desktop's
// opener: web and mail addresses, and files that exist. Anything else is
// refused before a process is started; the opener always gets an argument
// vector, never a shell string.

#include <string>
#include <vector>

// Result codes in the shell's style: above 32 is success.
constexpr int kOpenOk = 33;
constexpr int kOpenFileNotFound = 2;
constexpr int kOpenNoAssociation = 31;

bool IsWebOrMailAddress(const std::string& target);
// The opener's argument vector for `target`, or empty when it is refused
// (`error` then holds the result code).
std::vector<std::string> OpenerArgv(const std::string& opener, const std::string& target,
                                    int& error);
// "Unable to open hyperlink:\n\n" and the message for a result code.
std::u16string HyperlinkErrorText(int code);
