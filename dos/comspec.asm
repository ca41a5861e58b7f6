; The command runner's search of the environment for COMSPEC; it lives below the stack.

; findComspec: CF = 1 and AX:DX = the path after "COMSPEC=" when the first 255 bytes of the
; environment hold it (the name compared in upper case).
findComspec:
        mov ax, [002Ch]
        test ax, ax
        jz .none
        push es
        mov es, ax
        mov di, 7
.scan:
        cmp byte [es:di], '='
        jne .next
        mov si, comspecName
        mov bx, di
        sub bx, 7
.compare:
        mov al, [es:bx]
        call upperCase
        cmp al, [si]
        jne .next
        inc bx
        inc si
        cmp bx, di
        jb .compare
        lea dx, [di + 1]
        mov ax, es
        pop es
        stc
        ret
.next:
        inc di
        cmp di, 255
        jb .scan
        pop es
.none:
        clc
        ret
