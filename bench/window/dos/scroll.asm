; SPDX-License-Identifier: GPL-2.0-or-later
; scroll.asm: the emulator's side of the window benchmark: a 128-row text picture scrolled
; one row a refresh through mode 3, as bbsintro's window moves, until a key is pressed.
; Assembled with: nasm -f bin -o SCROLL.COM scroll.asm
        org 100h
rows    equ 128
shown   equ 25

        mov ax, 3
        int 10h
        mov ah, 1               ; no cursor
        mov cx, 2000h
        int 10h
        ; the picture: shade blocks in bands of colour, different on every row
        mov di, picture
        xor bx, bx              ; row
build_row:
        xor cx, cx              ; column
build_cell:
        mov al, bl
        add al, cl
        and al, 3
        add al, 0B0h
        stosb
        mov al, cl
        shr al, 3
        add al, bl
        and al, 0Fh
        jnz have_colour
        inc al
have_colour:
        stosb
        inc cx
        cmp cx, 80
        jb build_cell
        inc bx
        cmp bx, rows
        jb build_row

        mov ax, 0B800h
        mov es, ax
        xor bp, bp              ; the picture's row at the top of the screen
frame:
        mov dx, 3DAh
in_retrace:
        in al, dx
        test al, 8
        jnz in_retrace
before_retrace:
        in al, dx
        test al, 8
        jz before_retrace
        mov ax, bp
        mov cx, 160
        mul cx
        mov si, picture
        add si, ax
        xor di, di
        mov cx, shown * 80
        rep movsw
        inc bp
        cmp bp, rows - shown
        jbe next
        xor bp, bp
next:
        mov ah, 1
        int 16h
        jz frame
        xor ah, ah
        int 16h
        mov ax, 3
        int 10h
        ret

picture:
