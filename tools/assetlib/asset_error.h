// SPDX-License-Identifier: GPL-2.0-or-later
// asset_error.h: the one error type of the asset tools, carrying the file and position it names.
#pragma once

#include <stdexcept>
#include <string>

namespace assets {

// line and column are 1-based; 0 means "not known" and is left out of the message.
// For pictures, line is the picture row and column the cell column.
class AssetError : public std::runtime_error {
 public:
  AssetError(std::string file, int line, int column, const std::string& message)
      : std::runtime_error(format(file, line, column, message)),
        file_(std::move(file)),
        line_(line),
        column_(column),
        message_(message) {}

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& message() const { return message_; }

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
};

}  // namespace assets
