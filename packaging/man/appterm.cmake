# SPDX-License-Identifier: GPL-2.0-or-later
# The parts of appterm(6) that are its own; packaging/man/program.6.in holds the rest.
set(MAN_SUMMARY "the application terminal of the ANSI-art group Kelvra")
set(MAN_DESCRIPTION [=[
.B appterm
lets a candidate apply to the group as a coder, a distributor (the sysop of a board) or an
artist.
After a title picture and a menu it stages a modem call to the group's board and a chat with the
group's leader, tomnik, whose questions are typed out with human pauses.
The candidate types the answers into fields of fixed widths, and the answers are written to an
application file in the current directory, to send to the group.
After the farewell picture the author's greeting runs along the screen once.]=])
set(MAN_KEYS [=[
.TP
.BR Up ", " Down " (or " H ", " P )
move the menu's highlight; it wraps around.
.TP
.B Enter
chooses the highlighted entry (Coder, Distro, Artist or Quit); in a field it ends the answer.
.TP
.B Backspace
takes back the last character of a field.
.TP
any other character
is typed into the field that waits, up to the field's width; a character that does not fit is
ignored.
During the farewell's greeting any key ends it.]=])
set(MAN_CTRL_C [=[
While a field waits it ends the program at once: no closing screens, no application file,
status 130.
Elsewhere it is a key like any other.]=])
set(MAN_FILES [=[
.TP
.IR CODER.APP ", " DISTRO.APP ", " ARTIST.APP
the application, a plain text file in the current directory, named after the choice on the
menu (Quit writes none).
It is written to a temporary file beside it and renamed over an older one, so a failed write
leaves the older file as it was.]=])
set(MAN_EXIT_STATUS [=[
.TP
.B 0
the run ended after the farewell picture (the application file written, or Quit chosen)
.TP
.B 1
the application file could not be written; one line on standard error says why, and an older
file of that name is left as it was]=])
set(MAN_BREAK "the break key in a field; ")
set(MAN_SEE_ALSO [=[
.BR groupintro (6),
.BR bbsintro (6)]=])
