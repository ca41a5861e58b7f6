; T's check for the program's own file; it lives below the stack.

; isOwnFile: CF = 1 when the typed name is the program's own file, whose full name DOS 3 and
; later keep after the environment. Both names are compared as DOS resolves them (INT 21h
; AH=60h), or as they stand where it cannot; DOS 2 keeps no name, and nothing is refused.
isOwnFile:
        mov ah, 30h
        int 21h
        cmp al, 3
        jb .no
        mov ax, [002Ch]
        test ax, ax
        jz .no
        push ds
        mov ds, ax
        xor si, si
.variable:                          ; the variables end with an empty one
        lodsb
        test al, al
        jnz .variable
        lodsb
        test al, al
        jnz .variable
        lodsw                       ; the count of strings after them
        mov di, ownName
        mov cx, 128
.copy:
        lodsb
        stosb
        test al, al
        loopnz .copy
        pop ds
        mov byte [di - 1], 0        ; ends a name of 128 bytes
        mov si, ownName
        mov di, ownTrueName
        mov ah, 60h
        int 21h
        jc .plain
        mov si, outputNameField + 1
        mov di, typedTrueName
        mov ah, 60h
        int 21h
        jc .plain
        mov si, ownTrueName
        mov di, typedTrueName
        jmp .compare
.plain:
        mov si, ownName
        mov di, outputNameField + 1
.compare:
        mov al, [si]
        call upperCase
        mov ah, al
        mov al, [di]
        call upperCase
        cmp al, ah
        jne .no
        inc si
        inc di
        test al, al
        jnz .compare
        stc
        ret
.no:
        clc
        ret
