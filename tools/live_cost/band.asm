; A small DOS program for DOSBox, the yardstick of side_by_side.py: the work a DOS demo of this
; kind does, without being one. Mode 13h; each frame a wait for the vertical retrace, rows 26-155
; (41,600 bytes, about the logo's band) filled with a colour that changes every frame, so that the
; window's picture changes as the demo's does, 240 DAC bytes and a key poll.
; Assemble with: nasm -f bin band.asm -o BAND.COM
org 100h
    mov ax, 13h
    int 10h
    mov dx, 3C8h
    xor al, al
    out dx, al
    inc dx
    mov cx, 768
.pal:
    mov al, cl
    and al, 63
    out dx, al
    loop .pal
    mov ax, 0A000h
    mov es, ax
    xor cx, cx           ; 65,536 frames, some 15 minutes at 70 Hz: the measurer ends it
    xor bx, bx
frame:
    push cx
    mov dx, 3DAh
.wait_end:
    in al, dx
    test al, 8
    jnz .wait_end
.wait:
    in al, dx
    test al, 8
    jz .wait
    inc bx
    mov al, bl
    and al, 127
    or al, 1
    mov ah, al
    mov di, 26*320
    mov cx, 130*160
    rep stosw
    mov dx, 3C8h
    mov al, 176
    out dx, al
    inc dx
    mov cx, 240
.dac:
    mov al, cl
    and al, 63
    out dx, al
    loop .dac
    mov ah, 1
    int 16h
    pop cx
    loop frame
    mov ax, 3
    int 10h
    mov ax, 4C00h
    int 21h
