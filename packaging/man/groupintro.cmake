# SPDX-License-Identifier: GPL-2.0-or-later
# The parts of groupintro(6) that are its own; packaging/man/program.6.in holds the rest.
set(MAN_SUMMARY "the intro of the ANSI-art group Kelvra")
set(MAN_DESCRIPTION [=[
.B groupintro
is the group's own intro: five pictures joined by palette fades and a white flash, then the
tagline
.RB \(lq "iN zORB wE tRUST" \(rq
on the bottom row with a highlight bouncing along it until a key is pressed, a sign-off picture,
and two credit lines on standard output.]=])
set(MAN_KEYS [=[
.TP
any key
ends the tagline; no other key does anything.]=])
set(MAN_CTRL_C [=[
It is a key like any other: it ends the tagline.]=])
kelvra_man_credits_on_stdout()
set(MAN_SEE_ALSO [=[
.BR appterm (6),
.BR bbsintro (6)]=])
