; Rendering: a page of lines from topLine on, one line with its inline codes, and the directives.
; The read position over the text is SI throughout; what a directive consumes, drawLine does not see.

; lineStart: AX = line; SI = its first byte, BX = its entry in the LineTable.
lineStart:
        mov bx, ax
        shl bx, 1
        add bx, [lineTableAddress]
        mov si, [bx]
        ret

; hexValue: AL = a byte; CF = 1 and AL = its value when it is a hex digit (0-9, A-F, a-f).
hexValue:
        cmp al, '0'
        jb .no
        cmp al, '9'
        jbe .digit
        or al, 20h
        cmp al, 'a'
        jb .no
        cmp al, 'f'
        ja .no
        sub al, 'a' - 10
        stc
        ret
.digit:
        sub al, '0'
        stc
        ret
.no:
        clc
        ret

; parseColourCode: two hex digits at SI are consumed and become textAttribute; anything
; else consumes nothing.
parseColourCode:
        mov al, [si]
        call hexValue
        jnc .done
        mov ah, al
        mov al, [si + 1]
        call hexValue
        jnc .done
        mov cl, 4
        shl ah, cl
        or al, ah
        mov [textAttribute], al
        add si, 2
.done:
        ret

; applyInitialColour: a colour code at the very start of the text sets the colour.
applyInitialColour:
        mov si, TextBase
        cmp byte [si], '~'
        jne parseColourCode.done
        inc si
        jmp parseColourCode

; drawPage: rows 1-23 from line topLine, each line from byte columnOffset on. A line shorter
; than the offset leaves its row blank, its markup unseen.
drawPage:
        mov word [drawRow], 1
        xor cx, cx
.row:
        mov ax, [topLine]
        add ax, cx
        mov bx, ax
        inc bx
        cmp bx, [lineCount]
        jge .done
        test ax, ax
        js .next
        call lineStart
        mov dx, [columnOffset]
.skip:
        test dx, dx
        jz .draw
        lodsb
        cmp al, 13
        je .next
        cmp al, 10
        je .next
        dec dx
        jmp .skip
.draw:
        push cx
        call drawLine
        pop cx
.next:
        inc word [drawRow]
        inc cx
        cmp cx, 23
        jb .row
.done:
        ret

; drawLine: the line at SI on row drawRow from column 0, at most 80 cells; markup takes none.
drawLine:
        cmp byte [quitRequested], 0
        jne .done
        mov dh, [drawRow]
        xor dl, dl
.cell:
        call putCursor
.read:
        lodsb
        cmp al, 13
        je .done
        cmp al, 10
        je .done
        cmp al, '~'
        jne .show
        mov ah, [si]
        cmp ah, '~'                 ; a doubled '~' shows one
        jne .notTilde
        inc si
        jmp .show
.notTilde:
        cmp ah, '{'                 ; the '~' is dropped, the '{' shown
        je .read
        cmp ah, '/'
        jne .notDirective
        push dx
        call runDirective
        pop dx
        jmp .cell                   ; header and footer drew elsewhere: this cell is placed again
.notDirective:
        cmp ah, '#'                 ; a hidden anchor: '#' and its digit pass unseen
        jne .notAnchor
        add si, 2
        jmp .read
.notAnchor:
        mov al, ah
        call hexValue
        mov al, '~'
        jnc .show                   ; an ordinary '~'
        call parseColourCode        ; with one hex digit only, that digit shows next
        jmp .read
.show:
        cmp byte [displayOff], 0
        jne .hidden
        mov bl, [textAttribute]
        call putCell
.hidden:
        inc dl
        cmp dl, 80
        jb .cell
.done:
        ret

; ---- Directives: SI on the '/' of "~/" ----

; runDirective: consumes '/', the selector and its argument, and acts. A directive that
; abandons the drawing ends it through abandonDrawing with the turn it names.
runDirective:
        inc si
        lodsb
        mov bx, directiveTable
.find:
        cmp byte [bx], 0
        je .digit
        cmp al, [bx]
        je .found
        add bx, 3
        jmp .find
.found:
        jmp [bx + 1]
.digit:
        cmp al, '0'
        jb .done
        cmp al, '9'
        ja .done
        cmp byte [movesHeld], 0
        jne .done
        mov [pendingAnchor], al
.done:
        ret

; abandonDrawing: AX = the turn to go on at; ends the drawing that runDrawing started.
abandonDrawing:
        mov sp, [drawingStack]
        ret

; runDrawing: BX = a drawing routine; AX = 0 when it ran to its end, else the turn that
; a directive named when it abandoned it.
runDrawing:
        mov [drawingStack], sp
        call bx
        xor ax, ax
        ret

directiveLineUp:
        mov ax, docLineUp
        jmp abandonUnlessHeld
directiveLineDown:
        mov ax, docLineDown
        jmp abandonUnlessHeld
directiveTop:
        mov ax, docGoHome
abandonUnlessHeld:
        cmp byte [movesHeld], 0
        je abandonDrawing
        ret

directiveScrollDown:
        mov byte [autoScrollRequest], 1
        ret
directiveScrollUp:
        mov byte [autoScrollRequest], 0FFh
        ret
directiveGoTop:
        cmp byte [movesHeld], 0
        jne .held
        mov byte [autoScrollRequest], 0FEh
.held:
        ret
directiveQuit:
        mov byte [quitRequested], 0FFh
        ret
directiveHide:
        mov byte [displayOff], 0FFh
        ret
directiveShow:
        mov byte [displayOff], 0
        ret
directiveLock:
        mov byte [keyLock], 1
        ret
directiveUnlock:
        mov byte [keyLock], 0
        ret

; W: keys typed ahead are thrown away, then one key is awaited; Esc ends the viewer.
directiveWait:
        call discardWaitingKeys
        call readKey
        mov byte [waitKeyTaken], 1
        cmp al, 1Bh
        jne .done
        jmp quitViewer
.done:
        ret

discardWaitingKeys:
        call peekKey
        jz .done
        call readKey
        call idle
        jmp discardWaitingKeys
.done:
        ret

; H: the header becomes 81 spaces, then the braced text from column 0 (the first 81 bytes
; kept, the rest consumed unseen), drawn at once.
directiveHeader:
        mov di, headerBuffer
        mov cx, 81
        call fillSpaces
        lodsb
        cmp al, '{'
        jne .done
        mov di, headerBuffer
        mov cx, 81
        call copyArgument
        call drawHeaderRow
.done:
        ret

; F: the key help (columns 0-62) becomes spaces, then the braced text (63 bytes kept).
directiveFooter:
        mov di, statusBuffer
        mov cx, 63
        call fillSpaces
        lodsb
        cmp al, '{'
        jne .done
        mov di, statusBuffer
        mov cx, 63
        call copyArgument
        call drawStatusRow
.done:
        ret

fillSpaces:
        mov al, ' '
        rep stosb
        ret

; copyArgument: reads up to '}' or CR (consumed, not stored); the first CX bytes go to DI.
copyArgument:
        lodsb
        cmp al, '}'
        je .done
        cmp al, 13
        je .done
        jcxz copyArgument
        stosb
        dec cx
        jmp copyArgument
.done:
        ret

; X: a braced command is read to its end. It runs (the drawing abandoned, then home) unless
; moves are held, it is longer than 128 bytes or it holds a NUL; then drawing goes on. The
; tail keeps the 123 bytes that DOS can pass after "/C "; a command of 124 to 128 bytes
; is marked with the count 0FFh, and runCommand does all but start it.
directiveCommand:
        lodsb
        cmp al, '{'
        je .braced
        mov ax, docGoHome
        jmp abandonUnlessHeld
.braced:
        mov di, commandTail + 4
        xor cx, cx                  ; bytes read
        xor bx, bx                  ; BL: a NUL seen
.read:
        lodsb
        cmp al, '}'
        je .end
        cmp al, 13
        je .end
        cmp al, 0
        jne .notNul
        inc bx
.notNul:
        inc cx
        cmp cx, 123
        ja .read
        stosb
        jmp .read
.end:
        cmp byte [movesHeld], 0
        jne .done
        test bx, bx
        jnz .done
        cmp cx, 128
        ja .done
        mov byte [di], 13
        mov al, cl
        add al, 3
        cmp cx, 123
        jbe .fits
        mov al, 0FFh
.fits:
        mov [commandTail], al
        mov ax, docCommand
        jmp abandonDrawing
.done:
        ret

; '{': up to 63 bytes of text go to searchField, with the one or two positions after them
; emptied; the drawing is abandoned for the search. Held, the text is consumed and ignored.
directiveSearch:
        cmp byte [movesHeld], 0
        je .search
        xor cx, cx
        jmp copyArgument
.search:
        mov di, searchField + 1
        mov cx, 63
.copy:
        lodsb
        cmp al, '}'
        je .copied
        cmp al, 13
        je .copied
        stosb
        loop .copy
.copied:
        jcxz .emptied               ; all 63 filled
        mov byte [di], 0
        dec cx
        jz .emptied
        mov byte [di + 1], 0
.emptied:
        mov ax, docSearch
        jmp abandonDrawing
