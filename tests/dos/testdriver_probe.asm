; testdriver_probe: a DOS program for testing the test driver itself. It prints "probe" through
; DOS, then for each key: polls with INT 16h 01h until one is there, reads it with 00h and puts
; its character at column 0 of row 1, 2, ... straight into video memory. Esc ends it with the
; number of keys before it as exit code, after 3 calls of INT 2Fh AX=1680h and one of AX=1681h
; for the driver to count (it counts the 3). Assembled with -DHANG it ignores Esc and never ends.
cpu 8086
org 100h

        mov ah, 09h
        mov dx, msg
        int 21h
        mov ax, 0B800h
        mov es, ax
        xor si, si                      ; keys read
        mov di, 160                     ; row 1, column 0
.poll:  mov ah, 01h
        int 16h
        jz .poll
        xor ah, ah
        int 16h
%ifndef HANG
        cmp al, 1Bh
        je .quit
%endif
.show:  mov ah, 1Eh
        mov [es:di], ax
        add di, 160
        cmp di, 4000
        jb .count
        mov di, 160
.count: inc si
        jmp .poll
.quit:  mov cx, 3
.idle:  mov ax, 1680h
        int 2Fh
        loop .idle
        mov ax, 1681h
        int 2Fh
        mov ax, si
        mov ah, 4Ch
        int 21h

msg     db 'probe$'
