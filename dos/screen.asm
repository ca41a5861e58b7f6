; The screen: the video-mode check, the BIOS console calls, the cell writer that goes through
; the BIOS or straight into video memory, body clears and scrolls, and the header and status rows.

; checkVideoMode: keeps mode 7 (0xB000, port 0x3BA), takes modes 2 and 3 (0xB800, 0x3DA), and
; refuses every other mode with its message before anything is drawn.
checkVideoMode:
        mov ah, 0Fh
        int 10h
        cmp al, 7
        je .usable
        mov word [videoSegment], 0B800h
        mov word [crtStatusPort], 3DAh
        cmp al, 2
        je .usable
        cmp al, 3
        je .usable
        mov dx, wrongVideoMode
        mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h
.usable:
        ret

; ---- BIOS console, page 0; every routine keeps the registers it does not return ----

; setCursor: DH = row, DL = column.
setCursor:
        push ax
        push bx
        mov ah, 02h
        xor bh, bh
        int 10h
        pop bx
        pop ax
        ret

; getCursor: DH = row, DL = column.
getCursor:
        push ax
        push bx
        push cx
        mov ah, 03h
        xor bh, bh
        int 10h
        pop cx
        pop bx
        pop ax
        ret

; writeCell: AL = character, BL = attribute, CX = count of cells from the cursor; it stays.
writeCell:
        push ax
        push bx
        mov ah, 09h
        xor bh, bh
        int 10h
        pop bx
        pop ax
        ret

; teletype: AL = character (CR to column 0, BEL sounds, anything else written keeping the
; cell's attribute, the cursor one on).
teletype:
        push ax
        push bx
        mov ah, 0Eh
        xor bh, bh
        int 10h
        pop bx
        pop ax
        ret

; scrollWindow: AH = 06h up or 07h down, AL = lines (0 blanks), BH = fill, CX = top row and
; left column, DX = bottom row and right column. Some BIOSes lose BP and DS in this call.
scrollWindow:
        push bp
        push ds
        push ax
        push bx
        int 10h
        pop bx
        pop ax
        pop ds
        pop bp
        ret

; readKey: waits in the BIOS for a key and removes it: AL = character, AH = scan code.
readKey:
        xor ah, ah
        int 16h
        ret

; peekKey: ZF = 1 when no key waits, else AX = the key, which stays queued.
peekKey:
        mov ah, 01h
        int 16h
        ret

; readTicks: DX:AX = the BIOS tick count since midnight. Read from the BIOS data area, not
; through INT 1Ah, which would swallow the midnight flag DOS needs; the interrupts stay off
; after it, so that a wait can test the count and halt with no tick slipping in between.
readTicks:
        push ds
        xor ax, ax
        mov ds, ax
        cli
        mov ax, [046Ch]
        mov dx, [046Eh]
        pop ds
        ret

; idle: gives the rest of the time slice away where a multitasker or power manager takes INT
; 2Fh AX=1680h; ZF = 1 when one did (AL back 0). Keeps every register.
idle:
        push ax
        mov ax, 1680h
        cmp byte [canIdle], 0
        je .done                    ; AL = 80h: unanswered
        int 2Fh
.done:
        cmp al, 0
        pop ax
        ret

; waitForInterrupt: idle, and where nothing takes the time slice (plain DOS, DOSBox) the
; processor halts until the next interrupt: the tick and the keyboard both interrupt, so no
; wait misses its event. An interrupt that came while they were off ends the halt at once.
; Comes back with interrupts on.
waitForInterrupt:
        call idle
        jz .given
        sti                         ; takes effect after the HLT has begun
        hlt
        ret
.given:
        sti
        ret

; ---- The cell writer ----

; putCursor: DH = row, DL = column. In direct mode only the write position moves.
putCursor:
        cmp byte [directVideo], 0
        je setCursor
        push ax
        mov al, 80
        mul dh
        add al, dl
        adc ah, 0
        shl ax, 1
        mov [cursorOffset], ax
        pop ax
        ret

; putCell: AL = character, BL = attribute, one cell at the write position, which stays.
putCell:
        cmp byte [directVideo], 0
        jne .direct
        push cx
        mov cx, 1
        call writeCell
        pop cx
        ret
.direct:
        push ax
        push bx
        push cx
        push dx
        push di
        push es
        mov bh, bl
        mov bl, al
        les di, [cursorOffset]      ; cursorOffset and videoSegment lie side by side
        mov dx, [crtStatusPort]
        ; Store at the start of a retrace: wait while one lasts, then, with interrupts off,
        ; until the next begins. The waits are bounded so that a card whose status bit never
        ; moves slows the writer down instead of stopping it.
        mov cx, 4000h
.drawing:
        in al, dx
        test al, 1
        loopnz .drawing
        cli
        mov cx, 4000h
.retrace:
        in al, dx
        test al, 1
        loopz .retrace
        mov [es:di], bx
        sti
        pop es
        pop di
        pop dx
        pop cx
        pop bx
        pop ax
        ret

; ---- Body and frame rows ----

; clearBody: rows 1-23 blank in textAttribute, then the header row.
clearBody:
        mov ax, 0700h
        mov bh, [textAttribute]
        mov cx, 0100h
        mov dx, 174Fh
        call scrollWindow
        ; fall through
; drawHeaderRow: headerBuffer bytes 0-79 on row 0 in 0x70, through the cell writer.
drawHeaderRow:
        push si
        mov si, headerBuffer
        xor dh, dh
        jmp drawFrameRow

; scrollBodyUp / scrollBodyDown: rows 1-23 one row up / down, the freed row in textAttribute.
scrollBodyUp:
        mov ax, 0601h
        jmp scrollBody
scrollBodyDown:
        mov ax, 0701h
scrollBody:
        mov bh, [textAttribute]
        mov cx, 0100h
        mov dx, 174Fh
        jmp scrollWindow

; updateStatusNumbers: Row = topLine + 1 (four digits) and Col = columnOffset + 1 (three)
; into statusBuffer, then the status row.
updateStatusNumbers:
        mov ax, [topLine]
        inc ax
        mov di, statusBuffer + 70
        mov cx, 4
        call putDigits
        mov ax, [columnOffset]
        inc ax
        mov di, statusBuffer + 78
        mov cx, 3
        call putDigits
        ; fall through
; drawStatusRow: the first placement always through the BIOS, then statusBuffer on row 24.
drawStatusRow:
        push si
        mov dx, 1700h
        call setCursor
        mov si, statusBuffer
        mov dh, 24
        ; fall through
; drawFrameRow: the 80 bytes at SI on row DH in 0x70; SI was pushed by the caller.
drawFrameRow:
        xor dl, dl
        mov bl, 70h
.cell:
        call putCursor
        lodsb
        call putCell
        inc dl
        cmp dl, 80
        jb .cell
        pop si
        ret

; putDigits: AX as CX decimal digits ending at DI, the units at DI, lower places dropped.
putDigits:
        mov bx, 10
.digit:
        xor dx, dx
        div bx
        add dl, '0'
        mov [di], dl
        dec di
        loop .digit
        ret
