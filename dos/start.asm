; Program start, run once: the memory check, the interrupt handlers, the idle call, the video
; mode, the first colour. It lies in the guard's ring (viewer.asm), which the first drawing
; overwrites.

; startUp: DOS has set DS = ES = the program prefix, SS:SP = StackTop. The viewer needs its
; prefix in front of the image (CS = DS) and the whole segment in the memory block, whose end
; the prefix holds at 0002h; a damaged header (no extra paragraphs: DOS loads the image high,
; away from its prefix) gets one line and the exit instead of a hang.
startUp:
        mov bx, cs
        mov ax, [0002h]
        sub ax, bx
        cmp ah, 10h                 ; 1000h paragraphs, 64 KB
        jb .refuse
        mov ax, ds
        cmp ax, bx
        jne .refuse
        mov sp, StackTop
        cld
        mov ax, 2523h               ; Ctrl+C and Ctrl+Break do not end the viewer
        mov dx, ignoreBreak
        int 21h
        mov ax, 2524h               ; a critical error fails the call (a printer not ready)
        mov dx, failCriticalError
        int 21h
        mov ax, 352Fh               ; the time slice is given away only where INT 2Fh is set
        int 21h
        mov ax, es
        or ax, bx
        push cs
        pop es
        jz .noIdle
        mov byte [canIdle], 1
.noIdle:
        ; The command tail of an embedded command is built in the prefix's own, at 80h.
        mov word [commandTail + 1], '/C'
        mov byte [commandTail + 3], ' '
        mov [execBlock + 4], cs     ; the tail and the two FCBs lie in this segment
        mov [execBlock + 8], cs
        mov [execBlock + 12], cs
        call checkVideoMode
        mov word [topLine], 0
        call applyInitialColour
        mov ax, redrawTurn
        jmp turnLoop
.refuse:
        mov ss, bx                  ; the stack in the image, wherever DOS put the prefix
        mov sp, StackTop
        mov ds, bx
        mov dx, noRoom
        mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h

noRoom:
        db 7, "No room for the document: its header asks for too little memory", 13, 10, "$"
