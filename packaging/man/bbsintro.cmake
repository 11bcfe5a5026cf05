# SPDX-License-Identifier: GPL-2.0-or-later
# The parts of bbsintro(6) that are its own; packaging/man/program.6.in holds the rest.
set(MAN_SUMMARY "the advertisement intro of the board Cobalt Den")
set(MAN_DESCRIPTION [=[
.B bbsintro
advertises the group's board, Cobalt Den: in the 80x60 text mode a 128-row picture of a crystal
cave scrolls up and down in a 50-row window, the board's advertisement runs along the top row
under bands of brightness, and an AdLib FM tune plays.
A key ends the loop the next time the picture reaches its lowest view; then three credit lines
are faded in from black in 80x25 and go to standard output with DOS line ends.]=])
set(MAN_KEYS [=[
.TP
any key
(Shift, Ctrl and Alt alone too, where the front end reports them) ends the loop at the picture's
next lowest view.]=])
set(MAN_CTRL_C [=[
It is a key like any other: it ends the loop.]=])
kelvra_man_credits_on_stdout()
set(MAN_SEE_ALSO [=[
.BR appterm (6),
.BR groupintro (6)]=])
