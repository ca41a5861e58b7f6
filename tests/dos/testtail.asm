; testtail: a stand-in command interpreter that appends its command tail to TAIL.OUT.
; The count byte, the tail bytes and the CR after them are appended as DOS passed them, so a
; test can compare them with what the program that started it meant to pass.
cpu 8086
org 100h

        mov ax, 3D01h                   ; open for writing, else create
        mov dx, name
        int 21h
        jnc .opened
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc .done
.opened:
        mov bx, ax
        mov ax, 4202h                   ; to the end
        xor cx, cx
        xor dx, dx
        int 21h
        mov cl, [80h]
        xor ch, ch
        add cx, 2                       ; the count byte and the CR
        mov dx, 80h
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
.done:  mov ax, 4C00h
        int 21h

name    db 'TAIL.OUT', 0
