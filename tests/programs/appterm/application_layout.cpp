// SPDX-License-Identifier: GPL-2.0-or-later
// application_layout.cpp: the application file's banner and answer lines, from its format's table.
#include "application_layout.h"

#include <cstdio>

#include "assets/appterm_assets.h"

namespace appterm_test {
namespace {

// Builds the expected bytes of an application file in two parts, the banner and then the answers,
// which the caller joins. Answer rows go through printf formats that pad a value to a width and
// cut it at a precision, and each row ends in CR LF. The kind alone decides the labels, menu keys
// and file name.
std::string line(const char* format, const std::string& value) {
  // A longer result is cut to 255 characters; the CR LF is added afterwards, so the cut can't
  // remove it.
  char text[256];
  std::snprintf(text, sizeof text, format, value.c_str());  // a value ends at its first 0
  return std::string(text) + "\r\n";
}

}  // namespace

std::string menu_keys(Kind kind) {
  switch (kind) {
    case Kind::coder: return "";
    case Kind::distro: return "<Down>";
    case Kind::artist: return "<Down><Down>";
  }
  return "";
}

std::string file_name(Kind kind) {
  switch (kind) {
    case Kind::coder: return "CODER.APP";
    case Kind::distro: return "DISTRO.APP";
    case Kind::artist: return "ARTIST.APP";
  }
  return "";
}

std::string banner_part() {
  std::string bytes;
  for (const char* row : application_banner) bytes += std::string(row) + "\r\n";
  return bytes + "\r\n";
}

// Lines 25 to 41, from the file format's own table of labels and formats.
std::string answers_part(const Application& a) {
  const bool distro = a.kind == Kind::distro;
  const Answer* k = a.kind_answers;
  std::string bytes;
  bytes += line("handle              : %-20.20s", a.handle.value);
  bytes += line("real name           : %-20.20s", a.real_name.value);
  bytes += line(distro ? "nodes               : %-12.12s" : "phone               : %-12.12s",
                k[0].value);
  bytes += line(distro ? "bbs phone           : %-12.12s" : "data phone          : %-12.12s",
                k[1].value);
  bytes += line("inet address        : %-45.45s", a.inet_address.value);
  bytes += line("address             : %-45.45s", a.address.value);
  bytes +=
      line(distro ? "years board is up   : %-2.2s" : "years in da scene   : %-2.2s", k[2].value);
  bytes += line(distro ? "theme of board      : %-10.10s" : "type                : %-10.10s",
                k[3].value);
  // The width changes with the label here: a distro's answer fills 20 columns, another kind's only
  // 2, so "123" would be written as "12".
  bytes +=
      line(distro ? "bbs name            : %-20.20s" : "qauntity            : %-2.2s", k[4].value);
  bytes += line(distro ? "baud rate           : %-10.10s" : "average time        : %-10.10s",
                k[5].value);
  bytes += "\r\n";
  bytes += line("-- Why Does %s Want In Kelvra??", a.handle.value);
  bytes += "\r\n";
  // Pads to 17 but keeps up to 69: an empty reason still gives 17 spaces, a 30-character one is
  // written whole.
  for (const Answer& reason : a.reasons) bytes += line("%-17.69s", reason.value);
  return bytes;
}

}  // namespace appterm_test
