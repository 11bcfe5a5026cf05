# SPDX-License-Identifier: GPL-2.0-or-later
# The FILES and EXIT STATUS of a program whose only output is its credit lines on standard output.
macro(kelvra_man_credits_on_stdout)
  set(MAN_FILES "None: the credit lines go to standard output
.RB ( \"${NAME} > credits.txt\"
puts them in the file while the screen shows the run).")
  set(MAN_EXIT_STATUS [=[
.TP
.B 0
the intro ran to its end
.TP
.B 1
a credit line could not be written to standard output; one line on standard error says why]=])
endmacro()
