; keyfeed.com: runs DOC.EXE with keys from KEYS.BIN fed through INT 16h and the screen recorded.
;
; KEYS.BIN holds pairs of bytes, character code then scan code; the pair FFh, n holds the keys
; after it back until n more ticks have passed. The tick count starts at 0 with DOC.EXE, so a
; key arrives at the sum of the pauses before it, as the Linux build's virtual console counts.
; Each key read (INT 16h AH=00h) first appends a record of the screen to SCREENS.BIN: 4000
; bytes of text video memory, then the cursor row and column. When the keys run out a read
; gets Esc. After DOC.EXE ends one more record follows, then its exit code as one byte and the
; number of INT 2Fh AX=1680h calls (it gave its time slice away) as a word. The video mode is
; set first, which clears the screen: the one given as argument (two hex digits), else the
; current one.

cpu 8086
org 100h

start:
        mov sp, stackTop
        mov bx, (programEnd - start + 100h + 15) / 16
        mov ah, 4Ah
        int 21h
        mov si, 81h                 ; an optional video mode
.skip:
        lodsb
        cmp al, ' '
        je .skip
        cmp al, 13
        jne .mode
        mov ah, 0Fh                 ; no argument: the current mode set again, a clear screen
        int 10h
        jmp .setMode
.mode:
        call hexDigit
        mov ah, al
        lodsb
        call hexDigit
        mov cl, 4
        shl ah, cl
        or al, ah
.setMode:
        xor ah, ah
        int 10h
        mov dx, keysName
        mov ax, 3D00h
        int 21h
        jc .noKeys
        mov bx, ax
        mov dx, keys
        mov cx, keysEnd - keys
        mov ah, 3Fh
        int 21h
        jc .noKeys
        mov [keysLength], ax
        mov ah, 3Eh
        int 21h
.noKeys:
        mov dx, screensName
        xor cx, cx
        mov ah, 3Ch
        int 21h
        mov [screens], ax
        mov ah, 34h
        int 21h
        mov [inDos], bx
        mov [inDos + 2], es
        mov ax, 3516h
        int 21h
        mov [oldInt16], bx
        mov [oldInt16 + 2], es
        mov dx, int16
        mov ax, 2516h
        int 21h
        mov ax, 352Fh
        int 21h
        mov [oldInt2F], bx
        mov [oldInt2F + 2], es
        mov dx, int2F
        mov ax, 252Fh
        int 21h
        push cs
        pop es
        mov ax, cs
        mov [execBlock + 4], ax
        mov [execBlock + 8], ax
        mov [execBlock + 12], ax
        mov ah, 01h                 ; the tick count from 0
        xor cx, cx
        xor dx, dx
        int 1Ah
        mov dx, docName
        mov bx, execBlock
        mov ax, 4B00h
        int 21h
        mov ax, cs
        cli
        mov ss, ax
        mov sp, stackTop
        sti
        mov ds, ax
        mov es, ax
        push ds
        lds dx, [oldInt16]
        mov ax, 2516h
        int 21h
        pop ds
        push ds
        lds dx, [oldInt2F]
        mov ax, 252Fh
        int 21h
        pop ds
        call record
        mov ah, 4Dh
        int 21h
        mov [exitCode], al
        mov bx, [screens]
        mov dx, exitCode
        mov cx, 3
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

hexDigit:
        sub al, '0'
        cmp al, 9
        jbe .done
        and al, 0DFh
        sub al, 'A' - '0' - 10
.done:
        ret

; The INT 2Fh hook counts the calls that give the time slice away.
int2F:
        cmp ax, 1680h
        jne .chain
        inc word [cs:idleCalls]
.chain:
        jmp far [cs:oldInt2F]

; The INT 16h hook: reads and peeks of either keyboard interface come from the key list.
int16:
        cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        cmp ah, 01h
        je .peek
        cmp ah, 11h
        je .peek
        jmp far [cs:oldInt16]
.read:
        sti
        push ds
        push cs
        pop ds
        call record
.wait:
        call nextKey
        jz .wait
        jc .gotKey
        mov ax, 011Bh               ; the keys have run out: Esc
.gotKey:
        jnc .taken
        add word [keyIndex], 2
.taken:
        pop ds
        iret
.peek:
        sti
        push ds
        push cs
        pop ds
        call nextKey
        pop ds
        jz .none
        jnc .none
        or ax, ax                   ; ZF = 0: a key waits
        retf 2
.none:
        cmp ax, ax                  ; ZF = 1
        retf 2

; nextKey: ZF = 0 when the next key is there: CF = 1 and AX = the key, or CF = 0 when the
; keys have run out. ZF = 1 while it has not arrived yet.
nextKey:
        push bx
        push es
.again:
        mov bx, [keyIndex]
        cmp bx, [keysLength]
        jae .runOut
        mov ax, [keys + bx]
        cmp al, 0FFh
        jne .key
        mov al, ah                  ; a pause: the keys after it arrive later
        xor ah, ah
        add [arrival], ax
        add word [keyIndex], 2
        jmp .again
.key:
        xor bx, bx
        mov es, bx
        mov bx, [es:046Ch]
        cmp bx, [arrival]
        jb .notYet
        pop es
        pop bx
        or bx, 1                    ; ZF = 0
        stc
        ret
.notYet:
        pop es
        pop bx
        cmp ax, ax                  ; ZF = 1
        ret
.runOut:
        pop es
        pop bx
        or bx, 1
        clc
        ret

; record: the screen and the cursor appended to SCREENS.BIN, unless DOS is busy.
record:
        push ax
        push bx
        push cx
        push dx
        push es
        les bx, [inDos]
        cmp byte [es:bx], 0
        jne .done
        xor ax, ax
        mov es, ax
        mov ax, [es:0450h]          ; the cursor of page 0: column, row
        xchg al, ah
        mov [cursor], ax
        mov dx, 0B800h
        cmp byte [es:0449h], 7
        jne .colour
        mov dx, 0B000h
.colour:
        mov bx, [screens]
        push ds
        mov ds, dx
        xor dx, dx
        mov cx, 4000
        mov ah, 40h
        int 21h
        pop ds
        mov dx, cursor
        mov cx, 2
        mov ah, 40h
        int 21h
.done:
        pop es
        pop dx
        pop cx
        pop bx
        pop ax
        ret

keysName:       db "KEYS.BIN", 0
screensName:    db "SCREENS.BIN", 0
docName:        db "DOC.EXE", 0
tail:           db 0, 13
execBlock:      dw 0, tail, 0, 5Ch, 0, 6Ch, 0
oldInt16:       dd 0
inDos:          dd 0
screens:        dw 0
keyIndex:       dw 0
keysLength:     dw 0
arrival:        dw 0
cursor:         dw 0
exitCode:       db 0
idleCalls:      dw 0
oldInt2F:       dd 0
keys:           times 2048 db 0
keysEnd:
                times 256 db 0
stackTop:
programEnd:
