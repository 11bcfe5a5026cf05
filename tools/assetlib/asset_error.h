// SPDX-License-Identifier: GPL-2.0-or-later
// asset_error.h: the one error type of the asset tools, carrying the file and position it names.
#pragma once

#include <stdexcept>
#include <string>

namespace assets {

// Exit statuses of the asset tools, one rule for all: the input is wrong (the command line, or an
// input file that is missing, a folder, too long or broken: the message names file and
// position), or the system failed (a read or a write that did not go through).
constexpr int kStatusSystemFault = 1;
constexpr int kStatusBadInput = 2;
// The same rule as a tool's --help says it.
constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 2 the input is wrong (the command line, or an input file that is\n"
    "missing, a folder, too long or broken: the message names the file and the position); 1 the\n"
    "system failed (a file could not be read or written; an older output is left as it was).\n";

// line and column are 1-based; 0 means "not known" and is left out of the message.
// For pictures, line is the picture row and column the cell column.
class AssetError : public std::runtime_error {
 public:
  AssetError(std::string file, int line, int column, const std::string& message,
             int status = kStatusBadInput)
      : std::runtime_error(format(file, line, column, message)),
        file_(std::move(file)),
        line_(line),
        column_(column),
        message_(message),
        status_(status) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }
  // The tool's exit status for this error (a copy keeps it).
  int status() const { return status_; }

  static std::string format(const std::string& file, int line, int column,
                            const std::string& message) {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line);
    if (line > 0 && column > 0) out += ":" + std::to_string(column);
    return out + ": " + message;
  }

 private:
  std::string file_;
  int line_ = 0;
  int column_ = 0;
  std::string message_;
  int status_ = kStatusBadInput;
};

// A fault of the system rather than of the input: a file that could not be read or written.
class SystemFault : public AssetError {
 public:
  SystemFault(std::string file, const std::string& message)
      : AssetError(std::move(file), 0, 0, message, kStatusSystemFault) {}
};

}  // namespace assets
