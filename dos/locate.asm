; Locating: hidden anchors, text search and go to line. Anchors and search share one sweep
; over the lines: the start line from a byte on, the lines after it, then lines 1 onwards again.

; jumpToAnchor: AL = the digit. The next "~#" with that digit after the left edge of the
; view; found, its line goes to the top with the anchor at the left edge.
jumpToAnchor:
        mov [anchorWanted], al
        mov bp, anchorInLine
        jmp sweepFromView

; anchorInLine: SI = where to start, BX = the line's first byte; CF = 1 and AX = the
; anchor's offset in the line when one is found. A CR ends the scan.
anchorInLine:
.looking:
        lodsb
        cmp al, 13
        je .none
        cmp al, '~'
        jne .looking
.tilde:
        lodsb
        cmp al, 13
        je .none
        cmp al, '#'
        jne .looking                ; "~~" is a literal tilde
.hash:
        lodsb
        cmp al, 13
        je .none
        cmp al, [anchorWanted]
        je .found
        cmp al, '~'
        je .tilde                   ; it may begin the next anchor
        jmp .looking
.found:
        mov ax, si
        sub ax, 3
        sub ax, bx
        stc
        ret
.none:
        clc
        ret

; searchFrom: measures the string (none when all 63 positions are filled, or empty),
; upper-cases it in place and sweeps from topLine at byte columnOffset + 1.
searchFrom:
        mov di, searchField + 1
        mov cx, 63
        xor al, al
        repne scasb
        jne noSearch
        mov ax, di
        sub ax, searchField + 2
        jz noSearch
        mov [searchLength], ax
        mov cx, ax
        mov si, searchField + 1
.upper:
        lodsb
        call upperCase
        mov [si - 1], al
        loop .upper
        mov bp, textInLine
sweepFromView:
        mov ax, [topLine]
        mov dx, [columnOffset]
        inc dx
        jmp sweep
noSearch:
        ret

; continueSearch: the same string again from the line after the top one.
continueSearch:
        cmp byte [searchField + 1], 0
        je noSearch
        mov ax, [topLine]
        inc ax
        xor dx, dx
        mov bp, textInLine
        ; fall through

; sweep: AX = start line, DX = start byte, BP = the matcher. The first match moves the view.
sweep:
        mov [sweepStart], ax
        mov cx, [lineCount]
        dec cx
        dec cx
        mov [sweepLast], cx
        test ax, ax
        jl .forward
        cmp ax, cx
        jg .forward
        call tryLine
        jc .done
.forward:
        mov ax, [sweepStart]
.next:
        inc ax
        cmp ax, [sweepLast]
        jg .wrap
        xor dx, dx
        call tryLine
        jnc .next
        ret
.wrap:
        xor ax, ax                  ; line 0 is never part of the wrap
.again:
        inc ax
        cmp ax, [sweepStart]
        jg .done
        cmp ax, [sweepLast]
        jg .done
        xor dx, dx
        call tryLine
        jnc .again
.done:
        ret

; tryLine: AX = line, DX = byte; when the line has more than DX bytes before its CR and the
; matcher finds its mark from there, topLine = the line, columnOffset = what the matcher gives,
; CF = 1. Keeps AX.
tryLine:
        push ax
        call lineStart
        mov cx, [bx + 2]
        sub cx, si
        sub cx, 2
        cmp cx, dx
        jbe .none
        mov bx, si
        add si, dx
        call bp
        jnc .none
        mov [columnOffset], ax
        pop ax
        mov [topLine], ax
        stc
        ret
.none:
        pop ax
        clc
        ret

; textInLine: SI = where to start; CF = 1 (AX = 0, the new column offset) when the search
; string starts somewhere before the line's CR, the text upper-cased for a-z only.
textInLine:
        lodsb
        cmp al, 13
        je .none
        call upperCase
        cmp al, [searchField + 1]
        jne textInLine
        mov cx, [searchLength]
        cmp cx, 1
        jbe .found
        dec cx
        push si
        mov di, searchField + 2
.compare:
        lodsb
        cmp al, 13
        je .lineEnded               ; no later candidate in the line could complete
        call upperCase
        cmp al, [di]
        jne .mismatch
        inc di
        loop .compare
        pop si
.found:
        xor ax, ax
        stc
        ret
.mismatch:
        pop si
        jmp textInLine
.lineEnded:
        pop si
.none:
        clc
        ret

upperCase:
        cmp al, 'a'
        jb .done
        cmp al, 'z'
        ja .done
        sub al, 20h
.done:
        ret

; findString: the Find prompt on row 24, the field at column 15, then the search.
findString:
        mov si, findPrompt
        mov dl, 15
        call showPrompt
        mov di, searchField
        call editField
        cmp al, 1Bh
        je .done
        cmp byte [searchField + 1], 0
        jne searchFrom
.done:
        ret

; goToLine: the prompt, the field at column 19; 0 to 3 spaces, 1 to 4 digits, then the end of
; the field, an empty position or a space. A number up to lineCount becomes the top line.
goToLine:
        mov si, lineNumberPrompt
        mov dl, 19
        call showPrompt
        mov di, lineNumberField
        call editField
        cmp al, 1Bh
        je .done
        mov si, lineNumberField + 1
        cmp byte [si], 0
        je .done
        mov cx, 4
.spaces:
        cmp byte [si], ' '
        jne .first
        inc si
        loop .spaces
        ret
.first:
        xor bx, bx
        mov al, [si]
        sub al, '0'
        cmp al, 9
        ja .done
.digit:
        mov al, [si]
        sub al, '0'
        cmp al, 9
        ja .ended
        shl bx, 1                   ; n * 10 + digit
        mov dx, bx
        shl bx, 1
        shl bx, 1
        add bx, dx
        cbw
        add bx, ax
        inc si
        loop .digit
        jmp .number
.ended:
        mov al, [si]
        cmp al, ' '
        je .number
        test al, al
        jnz .done
.number:
        cmp bx, [lineCount]
        ja .done
        test bx, bx
        jz .top
        dec bx
.top:
        mov [topLine], bx
.done:
        ret

; showPrompt: SI = the text (NUL-ended), DL = the field's column. Over row 24 by teletype: a
; CR, the text and spaces to 79 characters (the cells keep their attribute); then the cursor
; goes to the field.
showPrompt:
        push dx
        mov dx, 1800h
        call setCursor
        mov al, 13
        call teletype
        mov cx, 79
.char:
        lodsb
        test al, al
        jnz .write
        dec si
        mov al, ' '
.write:
        call teletype
        loop .char
        pop dx
        mov dh, 24
        jmp setCursor
