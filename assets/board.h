// SPDX-License-Identifier: GPL-2.0-or-later
// assets/board.h: the headquarters board's details, kept in one place (assets/common/board.txt).
#pragma once

extern const char board_phone[11];         // ten digits
extern const char board_phone_dotted[13];  // "ddd.ddd.dddd"
