; SPDX-License-Identifier: GPL-2.0-or-later
; fade.asm: the emulator's side of the window benchmark for fades: a full text screen faded to
; black and back over and over, each step reading every DAC entry twice and writing it, then
; waiting 1 ms, as groupintro's fades do, until a key is pressed.
; Assembled with: nasm -f bin -o FADE.COM fade.asm
        org 100h

        mov ax, 3
        int 10h
        mov ah, 1               ; no cursor
        mov cx, 2000h
        int 10h
        mov ax, 0B800h
        mov es, ax
        xor di, di
        xor bx, bx
fill:
        mov al, bl
        and al, 3Fh
        add al, 41h             ; letters and signs
        stosb
        mov al, bl
        shr al, 4
        and al, 0Fh
        jnz have_colour
        mov al, 7
have_colour:
        stosb
        inc bx
        cmp bx, 2000
        jb fill
        ; the palette as the adapter holds it
        mov dx, 3C7h
        xor al, al
        out dx, al
        mov dx, 3C9h
        mov di, saved
        push ds
        pop es
        mov cx, 768
        rep insb

again:
        mov si, black
        call fade
        jc done
        mov si, saved
        call fade
        jnc again
done:
        xor ah, ah
        int 16h
        mov ax, 3
        int 10h
        ret

; 63 steps toward the palette at si; carry set when a key is waiting.
fade:
        mov bp, 63
step:
        xor bx, bx              ; entry
        push si
entry:
        mov dx, 3C7h            ; read the entry twice, the second kept
        mov al, bl
        out dx, al
        mov dx, 3C9h
        mov di, work
        in al, dx
        in al, dx
        in al, dx
        mov dx, 3C7h
        mov al, bl
        out dx, al
        mov dx, 3C9h
        in al, dx
        mov [di], al
        in al, dx
        mov [di+1], al
        in al, dx
        mov [di+2], al
        mov cx, 3
field:
        mov al, [di]
        cmp al, [si]
        je field_done
        jb up
        dec al
        jmp field_store
up:
        inc al
field_store:
        mov [di], al
field_done:
        inc di
        inc si
        loop field
        mov dx, 3C8h
        mov al, bl
        out dx, al
        mov dx, 3C9h
        mov al, [work]
        out dx, al
        mov al, [work+1]
        out dx, al
        mov al, [work+2]
        out dx, al
        inc bx
        cmp bx, 256
        jb entry
        pop si
        mov ah, 86h             ; wait 1 ms
        xor cx, cx
        mov dx, 1000
        int 15h
        mov ah, 1
        int 16h
        jnz key
        dec bp
        jnz step
        clc
        ret
key:
        stc
        ret

work:   times 3 db 0
black:  times 768 db 0
saved:  times 768 db 0
